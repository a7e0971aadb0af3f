#include "zrlib/vtk/polydata_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ordered_blocks.h"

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

// Every block of output is at most this long: the sink sees few, large writes.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// One list of the file (points, polygons or mesh numbers) with an item per vertex or per
// face of every mesh, in collection order; each item takes at most item_bytes.
struct ItemList {
  // first[m]: the collection-wide number of mesh m's first item; first.back(): all items.
  std::vector<std::size_t> first;
  std::size_t item_bytes;

  std::size_t count() const { return first.back(); }
  std::size_t items_per_block() const { return kBlockBytes / item_bytes; }
};

template <typename Count>
ItemList ListOf(const PolyDataPlan& plan, std::size_t item_bytes, Count count) {
  ItemList list{{0}, item_bytes};
  list.first.reserve(plan.meshes().size() + 1);
  for (const MeshInput& mesh : plan.meshes()) {
    list.first.push_back(list.first.back() + count(mesh));
  }
  return list;
}

ItemList PointList(const PolyDataPlan& plan, std::size_t item_bytes) {
  return ListOf(plan, item_bytes, [](const MeshInput& mesh) { return mesh.vertices.size(); });
}

ItemList FaceList(const PolyDataPlan& plan, std::size_t item_bytes) {
  return ListOf(plan, item_bytes, [](const MeshInput& mesh) { return mesh.faces.size(); });
}

using BlockEncoder = std::function<std::size_t(std::size_t, char*)>;

// The whole file as a sequence of blocks of at most kBlockBytes: keyword lines and the lists
// between them. Every block's bytes depend on its number alone, so the blocks can be encoded on
// several threads at once and written in order.
class BlockPlan {
 public:
  void AddText(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); at += kBlockBytes) {
      parts_.push_back({1, [piece = text.substr(at, kBlockBytes)](std::size_t, char* out) {
                          std::memcpy(out, piece.data(), piece.size());
                          return piece.size();
                        }});
    }
  }

  // The list's items: `encode(mesh)` gives the mesh's item encoder, which puts item `item`
  // at `out` with `(out, item)` and returns the new end. It holds what it needs of the mesh by
  // value, so the compiler keeps it in registers (the bytes written through char* could
  // otherwise be the mesh's own, and it would reload them for every item).
  template <typename Encode>
  void AddList(ItemList list, Encode encode) {
    const std::size_t per_block = list.items_per_block();
    const std::size_t blocks = (list.count() + per_block - 1) / per_block;
    if (blocks == 0) {
      return;
    }
    parts_.push_back(
        {blocks, [list = std::move(list), encode, per_block](std::size_t block, char* out) {
           std::size_t item = block * per_block;
           const std::size_t end = std::min(list.count(), item + per_block);
           // The mesh that holds the block's first item: the last one starting
           // at or before it (an empty mesh starts where the next one does).
           auto m = static_cast<std::size_t>(
               std::upper_bound(list.first.begin(), list.first.end(), item) - list.first.begin() -
               1);
           char* p = out;
           while (item < end) {
             const std::size_t mesh_end = std::min(end, list.first[m + 1]);
             const auto encode_item = encode(m);
             for (std::size_t i = item - list.first[m]; item < mesh_end; ++item, ++i) {
               p = encode_item(p, i);
             }
             ++m;
           }
           return static_cast<std::size_t>(p - out);
         }});
  }

  bool Write(ByteSink& sink, unsigned threads) const {
    std::vector<std::size_t> first_block{0};  // of each part, and all blocks last
    for (const Part& part : parts_) {
      first_block.push_back(first_block.back() + part.blocks);
    }
    const BlockEncoder encode = [&](std::size_t block, char* out) {
      const auto part =
          static_cast<std::size_t>(std::upper_bound(first_block.begin(), first_block.end(), block) -
                                   first_block.begin() - 1);
      return parts_[part].encode(block - first_block[part], out);
    };
    return WriteOrderedBlocks(first_block.back(), kBlockBytes, encode, sink, threads);
  }

 private:
  struct Part {
    std::size_t blocks;
    BlockEncoder encode;  // of the part's own block numbers
  };
  std::vector<Part> parts_;
};

void AddPoints(const PolyDataPlan& plan, Encoding encoding, BlockPlan& blocks) {
  const auto meshes = plan.meshes();
  if (encoding == Encoding::kBinary) {
    blocks.AddList(PointList(plan, 12), [meshes](std::size_t m) {
      return [vertices = meshes[m].vertices.data()](char* p, std::size_t i) {
        const ON_3fPoint& v = vertices[i];
        p = PutWord(p, v.x);
        p = PutWord(p, v.y);
        return PutWord(p, v.z);
      };
    });
    return;
  }
  blocks.AddList(PointList(plan, 3 * (kMaxNumberChars + 1)), [meshes](std::size_t m) {
    return [vertices = meshes[m].vertices.data()](char* p, std::size_t i) {
      const ON_3fPoint& v = vertices[i];
      p = PutNumber(p, v.x);
      *p++ = ' ';
      p = PutNumber(p, v.y);
      *p++ = ' ';
      p = PutNumber(p, v.z);
      *p++ = '\n';
      return p;
    };
  });
}

void AddPolygons(const PolyDataPlan& plan, Encoding encoding, BlockPlan& blocks) {
  const auto meshes = plan.meshes();
  // The number of each mesh's first point in the merged point list.
  const std::vector<std::size_t> first_point = PointList(plan, 1).first;
  if (encoding == Encoding::kBinary) {
    blocks.AddList(FaceList(plan, 5 * 4), [meshes, first_point](std::size_t m) {
      return [faces = meshes[m].faces.data(), offset = static_cast<std::int32_t>(first_point[m])](
                 char* p, std::size_t i) {
        const ON_MeshFace& face = faces[i];
        const int corners = CornerCount(face);
        p = PutWord(p, static_cast<std::int32_t>(corners));
        p = PutWord(p, offset + face.vi[0]);
        p = PutWord(p, offset + face.vi[1]);
        p = PutWord(p, offset + face.vi[2]);
        return corners == 4 ? PutWord(p, offset + face.vi[3]) : p;
      };
    });
    return;
  }
  blocks.AddList(FaceList(plan, 5 * (kMaxNumberChars + 1)), [meshes, first_point](std::size_t m) {
    return [faces = meshes[m].faces.data(), offset = static_cast<std::int32_t>(first_point[m])](
               char* p, std::size_t i) {
      const ON_MeshFace& face = faces[i];
      const int corners = CornerCount(face);
      *p++ = static_cast<char>('0' + corners);
      for (int c = 0; c < corners; ++c) {
        *p++ = ' ';
        p = PutNumber(p, offset + face.vi[c]);
      }
      *p++ = '\n';
      return p;
    };
  });
}

void AddMeshIds(const PolyDataPlan& plan, Encoding encoding, BlockPlan& blocks) {
  if (encoding == Encoding::kBinary) {
    blocks.AddList(FaceList(plan, 4), [](std::size_t m) {
      char id[4];
      PutWord(id, static_cast<std::int32_t>(m));
      return [id = std::bit_cast<std::uint32_t>(id)](char* p, std::size_t) {
        std::memcpy(p, &id, sizeof id);
        return p + sizeof id;
      };
    });
    return;
  }
  // Nine numbers to a line, as VTK writes them, keeps line-based readers happy.
  constexpr std::size_t kPerLine = 9;
  ItemList cells = FaceList(plan, kMaxNumberChars + 1);
  const std::size_t last = cells.count() - 1;
  const std::vector<std::size_t> first_cell = cells.first;
  blocks.AddList(std::move(cells), [first_cell, last](std::size_t m) {
    return
        [first = first_cell[m], id = static_cast<std::int32_t>(m), last](char* p, std::size_t i) {
          const std::size_t cell = first + i;
          p = PutNumber(p, id);
          *p++ = (cell % kPerLine == kPerLine - 1 || cell == last) ? '\n' : ' ';
          return p;
        };
  });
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
  return WritePolyData(plan, encoding, sink, WriterThreadsFor(encoding));
}

bool WritePolyData(const PolyDataPlan& plan, Encoding encoding, ByteSink& sink, unsigned threads) {
  // Each BINARY list ends with a newline.
  const std::string list_end = encoding == Encoding::kBinary ? "\n" : "";
  BlockPlan blocks;
  blocks.AddText(Header(plan, encoding));
  AddPoints(plan, encoding, blocks);
  blocks.AddText(list_end + PolygonsLine(plan));
  AddPolygons(plan, encoding, blocks);
  blocks.AddText(list_end + CellDataLines(plan));
  AddMeshIds(plan, encoding, blocks);
  blocks.AddText(list_end);
  return blocks.Write(sink, threads);
}

unsigned WriterThreadsFor(Encoding encoding) {
  if (encoding == Encoding::kBinary) {
    return 1;
  }
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWriterThreads);
}

}  // namespace zrlib::vtk
