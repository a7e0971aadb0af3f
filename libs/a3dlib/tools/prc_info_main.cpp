// prc-info: prints the versions, file structures, occurrence tree and tessellations of a PRC
// file, as text or (--json) as one JSON document.
#include <cstring>
#include <iostream>
#include <string>

#include "prc/reader.h"
#include "reports.h"
#include "summary.h"

namespace {

int usage() {
  std::cerr << "usage: prc-info [--json] FILE.prc\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage();
      return 0;
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      return usage();
    }
  }
  if (path == nullptr) {
    return usage();
  }
  const prc::Expected<prc::File> file = prc::read_file(std::filesystem::path(path));
  if (!file) {
    std::cerr << "prc-info: " << path << ": " << file.error().reason << '\n';
    return 1;
  }
  prc_info::Summary summary;
  std::string error;
  if (!prc_info::summarize(*file, summary, error)) {
    std::cerr << "prc-info: " << path << ": " << error << '\n';
    return 1;
  }
  if (json) {
    prc_info::write_json(std::cout, *file, summary);
  } else {
    prc_info::write_text(std::cout, *file, summary);
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}
