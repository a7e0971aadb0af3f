// Where the program finds the plug-in and the 3D and mesh libraries: the folder of the
// executable in a build (plug_ins/ beside it), or the private folder of an installation,
// reached from the executable's folder by a relative path fixed when it was built.
#pragma once

#include <filesystem>

namespace marlin::host {

// The folder that holds plug_ins/Marlin.api and the libraries the plug-in loads by name.
std::filesystem::path ApplicationDirectory();

// Lets the plug-in load its libraries by bare name from ApplicationDirectory() when that is
// not the executable's own folder.
void UseApplicationDirectoryForLibraries();

}  // namespace marlin::host
