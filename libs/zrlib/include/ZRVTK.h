// ZRLib80.dll: the mesh-output library. Asks the user for the output options and writes a
// collection of openNURBS meshes as one legacy VTK file.
//
// Option value (GetMarlinOptions fills it, MeshToVTK takes it):
//   ZRVTK::OPTION_ASCII  (0)  ASCII file, numbers written so that every float reads back exactly
//   ZRVTK::OPTION_BINARY (1)  BINARY file, big-endian, the smaller and faster form
// MeshToVTK refuses any other value with an error. Its fourth argument is reserved and must be
// 0; any other value is refused with an error.
//
// The file: "# vtk DataFile Version 4.2", classic cell lists, one POLYDATA data set with every
// vertex of every mesh in collection order as float POINTS, one polygon per face (triangles
// "3 a b c", quads "4 a b c d", vertex numbers offset by the vertices of the meshes before it)
// and the cell array "mesh_id" (int, SCALARS with the default lookup table) giving each
// polygon's mesh as its 0-based place in the collection. An empty collection gives a valid
// empty data set.
//
// Every static member returns normally: no exception leaves the library.
#ifndef ZRLIB_ZRVTK_H
#define ZRLIB_ZRVTK_H

#include <afx.h>
#include <opennurbs.h>
#include <windows.h>

#if defined(_WIN32)
#if defined(ZRLIB_EXPORTS)
#define ZRLIB_API __declspec(dllexport)
#else
#define ZRLIB_API __declspec(dllimport)
#endif
#else
#define ZRLIB_API __attribute__((visibility("default")))
#endif

class ZRLIB_API ZRVTK {
 public:
  enum : int { OPTION_ASCII = 0, OPTION_BINARY = 1 };

  // Shows the options dialog: title "VTK Output Options", prompt "Format of the VTK file",
  // choices "ASCII" and "BINARY" (the choice's index is the option value), preselecting the
  // incoming value (BINARY when it is neither). Non-zero: the user chose, and `option` holds
  // the choice. 0: the user cancelled (or the dialog failed, see GetError); `option` is left
  // as it was. On Windows the dialog is the module's own resource, owned by *parent when
  // `parent` is given. Off Windows the desktop service of the platform layer asks; without one
  // (no user to ask) the incoming value is kept and the result is non-zero.
  static int GetMarlinOptions(int& option, const HWND* parent);

  // Writes the meshes to `path`, replacing any file there only once the new one is complete:
  // on failure the old file is left as it was and no partial file remains. A file that took
  // the name after the save dialog chose it as a new name, or while the writing went on, is
  // never replaced ("a file of that name appeared ..."); off Windows the platform layer tells
  // which names the dialog chose new. Nothing is
  // written when a face names a vertex its mesh does not have, a coordinate is not a finite
  // number, or the counts exceed the format's 32-bit fields. Non-zero: written. 0: failure,
  // GetError tells why ("Unable to write /data/out.vtk: No space left on device").
  static int MeshToVTK(const ON_ClassArray<ON_Mesh>& meshes, CString path, int option,
                       int reserved);

  // The text of the library's last failure; empty before the first one.
  static CString GetError();
};

#endif  // ZRLIB_ZRVTK_H
