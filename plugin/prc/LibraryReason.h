// The 3D library's reason for its latest error, as its error output function hands it over,
// so that the message of a failed load can say why and not only what.
#pragma once

#include <A3DSDKIncludes.h>
#include <afxwin.h>

// The error output function the binding installs: keeps the message (the last one wins).
A3DInt32 A3D_API_CALL KeepLibraryReason(const A3DUTF8Char* message);

// Forgets the kept reason, before a library call whose failure it may explain.
void ClearLibraryReason();

// The reason kept since the last clearing; empty when the library said nothing.
CString LibraryReason();
