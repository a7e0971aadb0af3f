// Small PDF documents for the export's edge cases: pages of 3D annotations whose /3DD are
// streams with the given data.
#pragma once

#include <string>
#include <vector>

namespace marlin::e2e {

struct Stream3D {
  std::string data;             // the decoded data
  std::string subtype = "PRC";  // the stream's /Subtype
  bool flate = false;           // stored with /FlateDecode
};

using PdfPage = std::vector<Stream3D>;  // one 3D annotation per stream, in order

std::string MakePdf(const std::vector<PdfPage>& pages);

}  // namespace marlin::e2e
