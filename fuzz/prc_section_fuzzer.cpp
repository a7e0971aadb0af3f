#include <cstddef>
#include <cstdint>
#include <span>

#include "prc/reader.h"
#include "prc/triangulate.h"
#include "section_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::span<const std::uint8_t> section(data + 1, size - 1);
  prc::SchemaSet schemas(prc::kReaderVersion);
  try {
    switch (data[0] % 4) {
      case 0: {
        prc::SectionReader r(section, "globals", schemas, 8137);
        schemas.read(r.in());
        prc::Globals globals;
        prc::read_globals_section(r, globals);
        break;
      }
      case 1: {
        prc::SectionReader r(section, "tree", schemas, 8137);
        prc::FileStructure fs;
        prc::read_tree_section(r, fs);
        break;
      }
      case 2: {
        prc::SectionReader r(section, "tessellation", schemas, 8137);
        prc::FileStructure fs;
        prc::read_tessellation_section(r, fs);
        for (const prc::Tessellation& tess : fs.tessellations) {
          if (const auto* t3d = std::get_if<prc::Tess3D>(&tess.data)) {
            (void)prc::expand_triangles(*t3d);
          }
        }
        break;
      }
      default: {
        prc::SectionReader r(section, "model file", schemas, 8137);
        schemas.read(r.in());
        prc::ModelFile model;
        prc::read_model_file_section(r, model, 1);
        break;
      }
    }
  } catch (const prc::FormatError&) {
  }
  return 0;
}
