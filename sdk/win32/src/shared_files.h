// Files held open with a sharing mode (_fsopen), for the layer's own use.
#ifndef MARLIN_SDK_WIN32_SRC_SHARED_FILES_H
#define MARLIN_SDK_WIN32_SRC_SHARED_FILES_H

#include <string>

namespace marlin::win32 {

// Deletes the file unless an _fsopen with a sharing mode holds it (errno EACCES then), as
// Windows refuses to delete a file that is open without delete sharing. 0 or -1 with errno.
int UnlinkUnlessHeld(const std::string& posix_path);

}  // namespace marlin::win32

#endif  // MARLIN_SDK_WIN32_SRC_SHARED_FILES_H
