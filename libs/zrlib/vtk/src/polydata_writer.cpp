#include "zrlib/vtk/polydata_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "chunk_writer.h"

namespace zrlib::vtk {
namespace {

// ---- BINARY: 32-bit big-endian words ----

constexpr std::uint32_t ToBigEndian(std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::big) {
    return v;
  } else {
    return ((v & 0x000000FFu) << 24) | ((v & 0x0000FF00u) << 8) | ((v & 0x00FF0000u) >> 8) |
           ((v & 0xFF000000u) >> 24);
  }
}

char* PutWord(char* out, std::uint32_t v) {
  const std::uint32_t big = ToBigEndian(v);
  std::memcpy(out, &big, sizeof big);
  return out + sizeof big;
}
char* PutWord(char* out, float v) {
  return PutWord(out, std::bit_cast<std::uint32_t>(v));
}
char* PutWord(char* out, std::int32_t v) {
  return PutWord(out, static_cast<std::uint32_t>(v));
}

// ---- ASCII: shortest round-trip text, independent of the locale ----

// Longest shortest-form float ("-1.1754942e-38") or int ("-2147483648") is 14 or 11 chars.
constexpr std::size_t kMaxNumberChars = 16;

char* PutNumber(char* out, float v) {
  return std::to_chars(out, out + kMaxNumberChars, v).ptr;
}
char* PutNumber(char* out, std::int32_t v) {
  return std::to_chars(out, out + kMaxNumberChars, v).ptr;
}

// Encodes items [0, count) with encode(out, i) -> new end, each at most item_bytes long, in
// batches that fill the current chunk.
template <typename Encode>
bool EncodeAll(ChunkWriter& out, std::size_t count, std::size_t item_bytes, Encode encode) {
  std::size_t i = 0;
  while (i < count) {
    char* p = out.Reserve(item_bytes);
    if (p == nullptr) {
      return false;
    }
    const std::size_t end = std::min(count, i + out.Free() / item_bytes);
    for (; i < end; ++i) {
      p = encode(p, i);
    }
    out.Commit(p);
  }
  return true;
}

int CornerCount(const ON_MeshFace& face) {
  return face.IsTriangle() ? 3 : 4;
}

bool WritePointsBinary(const PolyDataPlan& plan, ChunkWriter& out) {
  for (const MeshInput& mesh : plan.meshes()) {
    const auto& v = mesh.vertices;
    if (!EncodeAll(out, v.size(), 12, [&v](char* p, std::size_t i) {
          p = PutWord(p, v[i].x);
          p = PutWord(p, v[i].y);
          return PutWord(p, v[i].z);
        })) {
      return false;
    }
  }
  return out.Append("\n");
}

bool WritePointsAscii(const PolyDataPlan& plan, ChunkWriter& out) {
  for (const MeshInput& mesh : plan.meshes()) {
    const auto& v = mesh.vertices;
    if (!EncodeAll(out, v.size(), 3 * (kMaxNumberChars + 1), [&v](char* p, std::size_t i) {
          p = PutNumber(p, v[i].x);
          *p++ = ' ';
          p = PutNumber(p, v[i].y);
          *p++ = ' ';
          p = PutNumber(p, v[i].z);
          *p++ = '\n';
          return p;
        })) {
      return false;
    }
  }
  return true;
}

bool WritePolygonsBinary(const PolyDataPlan& plan, ChunkWriter& out) {
  std::int32_t first_point = 0;  // of the current mesh in the merged point list
  for (const MeshInput& mesh : plan.meshes()) {
    const auto& f = mesh.faces;
    if (!EncodeAll(out, f.size(), 5 * 4, [&f, first_point](char* p, std::size_t i) {
          const int corners = CornerCount(f[i]);
          p = PutWord(p, static_cast<std::int32_t>(corners));
          for (int c = 0; c < corners; ++c) {
            p = PutWord(p, first_point + f[i].vi[c]);
          }
          return p;
        })) {
      return false;
    }
    first_point += static_cast<std::int32_t>(mesh.vertices.size());
  }
  return out.Append("\n");
}

bool WritePolygonsAscii(const PolyDataPlan& plan, ChunkWriter& out) {
  std::int32_t first_point = 0;
  for (const MeshInput& mesh : plan.meshes()) {
    const auto& f = mesh.faces;
    if (!EncodeAll(out, f.size(), 5 * (kMaxNumberChars + 1),
                   [&f, first_point](char* p, std::size_t i) {
                     const int corners = CornerCount(f[i]);
                     *p++ = static_cast<char>('0' + corners);
                     for (int c = 0; c < corners; ++c) {
                       *p++ = ' ';
                       p = PutNumber(p, first_point + f[i].vi[c]);
                     }
                     *p++ = '\n';
                     return p;
                   })) {
      return false;
    }
    first_point += static_cast<std::int32_t>(mesh.vertices.size());
  }
  return true;
}

bool WriteMeshIdsBinary(const PolyDataPlan& plan, ChunkWriter& out) {
  const auto meshes = plan.meshes();
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    char id[4];
    PutWord(id, static_cast<std::int32_t>(m));
    if (!EncodeAll(out, meshes[m].faces.size(), 4, [&id](char* p, std::size_t) {
          std::memcpy(p, id, 4);
          return p + 4;
        })) {
      return false;
    }
  }
  return out.Append("\n");
}

bool WriteMeshIdsAscii(const PolyDataPlan& plan, ChunkWriter& out) {
  // Nine numbers to a line, as VTK writes them, keeps line-based readers happy.
  constexpr std::int64_t kPerLine = 9;
  const std::int64_t last = static_cast<std::int64_t>(plan.cell_count()) - 1;
  std::int64_t cell = 0;
  const auto meshes = plan.meshes();
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    const auto id = static_cast<std::int32_t>(m);
    if (!EncodeAll(out, meshes[m].faces.size(), kMaxNumberChars + 1,
                   [id, last, &cell](char* p, std::size_t) {
                     p = PutNumber(p, id);
                     *p++ = (cell % kPerLine == kPerLine - 1 || cell == last) ? '\n' : ' ';
                     ++cell;
                     return p;
                   })) {
      return false;
    }
  }
  return true;
}

std::string Header(const PolyDataPlan& plan, Encoding encoding) {
  std::string header = "# vtk DataFile Version 4.2\n";
  header += kTitle;
  header += encoding == Encoding::kBinary ? "\nBINARY\n" : "\nASCII\n";
  header += "DATASET POLYDATA\nPOINTS " + std::to_string(plan.point_count()) + " float\n";
  return header;
}

std::string PolygonsLine(const PolyDataPlan& plan) {
  return "POLYGONS " + std::to_string(plan.cell_count()) + " " +
         std::to_string(plan.cell_list_size()) + "\n";
}

std::string CellDataLines(const PolyDataPlan& plan) {
  return "CELL_DATA " + std::to_string(plan.cell_count()) + "\nSCALARS " +
         std::string(kMeshIdArray) + " int\nLOOKUP_TABLE default\n";
}

}  // namespace

bool WritePolyData(const PolyDataPlan& plan, Encoding encoding, ByteSink& sink) {
  ChunkWriter out(sink);
  const bool binary = encoding == Encoding::kBinary;
  return out.Append(Header(plan, encoding)) &&
         (binary ? WritePointsBinary(plan, out) : WritePointsAscii(plan, out)) &&
         out.Append(PolygonsLine(plan)) &&
         (binary ? WritePolygonsBinary(plan, out) : WritePolygonsAscii(plan, out)) &&
         out.Append(CellDataLines(plan)) &&
         (binary ? WriteMeshIdsBinary(plan, out) : WriteMeshIdsAscii(plan, out)) && out.Flush();
}

}  // namespace zrlib::vtk
