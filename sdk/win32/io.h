// The parts of the Windows C runtime that the plug-in uses for files, paths and the
// environment, for builds off Windows. On Windows the runtime's own headers are used instead.
//
// Windows paths use the backslash as a directory separator ("%s\MRVTemp.prc"), and Windows
// matches environment names without regard to case (getenv("temp") finds TEMP). The POSIX
// runtime does neither, so this header sends fopen and getenv to the layer's functions, which
// do. Sources that touch files or the environment include this header after every other
// header: <cstdio> and <cstdlib> are included first, so their own declarations stay unchanged,
// and only the calls written after this point are redirected. Qualified std::fopen and
// std::getenv are not redirected and must not be written in such sources.
#ifndef MARLIN_SDK_WIN32_IO_H
#define MARLIN_SDK_WIN32_IO_H

#include <cstdio>
#include <cstdlib>

#include "windef.h"

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

#define MARLIN_CRTIMP DECLSPEC_IMPORT

extern "C" {

// Deletes the file; 0 on success, -1 (errno set) on failure. A file held open with a sharing
// mode (_fsopen) is not deleted: errno EACCES.
MARLIN_CRTIMP int _unlink(const char* filename);

// Splits a path into drive ("C:"), directory (with its final separator), file name and
// extension (with its dot); either separator counts. Any output may be null; each non-null
// output must hold _MAX_DRIVE, _MAX_DIR, _MAX_FNAME or _MAX_EXT characters. A part too long for
// its buffer empties every output and sets errno to ERANGE, as the runtime's checked form does.
MARLIN_CRTIMP void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// Opens the file with a sharing mode of <share.h> (declared in <stdio.h> on Windows). With a
// mode that denies anything, no other _fsopen with such a mode gets the file, and _unlink cannot
// delete it, until it is closed: the call fails with errno EACCES and, for "w", before anything
// is truncated. Off Windows an advisory lock among these calls stands for the sharing mode; a
// file left over by a process that has ended is not held by anyone. While a file is held this
// way (open, or closed and not yet deleted with _unlink), SIGINT, SIGTERM and SIGHUP delete it
// before the process's own handling of the signal.
MARLIN_CRTIMP std::FILE* _fsopen(const char* filename, const char* mode, int shflag);

// fopen with backslashes taken as directory separators.
MARLIN_CRTIMP std::FILE* marlin_crt_fopen(const char* filename, const char* mode);
// getenv matching the name without regard to case; an exact-case match wins over the others.
MARLIN_CRTIMP char* marlin_crt_getenv(const char* name);

}  // extern "C"

#define fopen marlin_crt_fopen
#define getenv marlin_crt_getenv

#endif  // MARLIN_SDK_WIN32_IO_H
