#pragma once

#include <string_view>

#include "zrlib/vtk/byte_sink.h"
#include "zrlib/vtk/polydata_plan.h"

namespace zrlib::vtk {

enum class Encoding { kAscii, kBinary };

// The title line of every file we write.
inline constexpr std::string_view kTitle = "ZRLib80 mesh export";
// The cell array that tells which mesh (0-based, in collection order) each polygon came from.
inline constexpr std::string_view kMeshIdArray = "mesh_id";

// Writes the planned meshes as one legacy VTK data set (header version 4.2, classic cell
// lists, readable by VTK 5 through 9 and the ParaView versions built on them):
//
//   # vtk DataFile Version 4.2
//   ZRLib80 mesh export
//   ASCII | BINARY
//   DATASET POLYDATA
//   POINTS <points> float          every vertex of every mesh, in collection order
//   POLYGONS <cells> <list size>   "3 a b c" per triangle, numbers offset by the vertices of
//                                  the meshes before it; "4 a b c d" per quad
//   CELL_DATA <cells>
//   SCALARS mesh_id int
//   LOOKUP_TABLE default           one mesh number per polygon
//
// BINARY blocks are big-endian and each is followed by one newline, as VTK's own writer does.
// ASCII numbers are locale-independent and round-trip exactly (shortest form that reads back
// as the same float). Returns false as soon as the sink refuses bytes (the sink knows why);
// what reached the sink by then is incomplete.
//
// The numbers are encoded in blocks on WriterThreadsFor(encoding) threads, or on `threads`;
// the bytes are the same for every thread count, and the sink is only ever called from the
// calling thread.
[[nodiscard]] bool WritePolyData(const PolyDataPlan& plan, Encoding encoding, ByteSink& sink);
[[nodiscard]] bool WritePolyData(const PolyDataPlan& plan, Encoding encoding, ByteSink& sink,
                                 unsigned threads);

// More threads than this gain nothing: the sink takes one block at a time.
inline constexpr unsigned kMaxWriterThreads = 4;
// ASCII: as many threads as the machine runs at once (at most kMaxWriterThreads), since
// formatting the numbers costs far more than writing them. BINARY: one, since swapping bytes
// costs less than handing blocks between threads is worth when other work competes for the
// processors.
unsigned WriterThreadsFor(Encoding encoding);

}  // namespace zrlib::vtk
