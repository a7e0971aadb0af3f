// Binds the Acrobat 3D Library for the length of one export: load, resolve, initialise,
// terminate, release.
#pragma once

#include <windows.h>

#include <A3DSDKIncludes.h>

// Loads "A3DLIB.dll" by its bare name and fills A3DEntryPoints. Null on failure, with the
// last error set.
HMODULE LoadA3DLibrary();

// Looks up all entry points, in binding order; a name the module lacks leaves a null slot.
void ResolveA3DEntryPoints(HMODULE module);

// 1 when the library has the required version and has been initialised; 0 otherwise, with
// the last error set. A library that lacks an entry point the export calls is refused here.
int InitializeA3DLibrary();

A3DStatus TerminateA3DLibrary();

BOOL FreeA3DLibrary(HMODULE module);

// The 3D library loaded and initialised for one export. Terminated (when the initialisation
// succeeded) and released when the session ends, on every path out, including an exception.
class A3DLibrarySession {
 public:
  // Loads, resolves and initialises; IsReady() says whether all of it succeeded (otherwise the
  // last error says why, and whatever was done is undone at once).
  A3DLibrarySession();
  ~A3DLibrarySession();
  A3DLibrarySession(const A3DLibrarySession&) = delete;
  A3DLibrarySession& operator=(const A3DLibrarySession&) = delete;

  bool IsReady() const { return initialized_; }

 private:
  HMODULE module_ = nullptr;
  bool initialized_ = false;
};
