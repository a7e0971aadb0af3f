// The two informational commands: the About box and the help file.
#pragma once

#include <string>

// The file name under which the host loads the plug-in; the help file lies beside it.
constexpr const char* kPluginModuleName = "Marlin.api";
constexpr const char* kHelpFileName = "Marlin.chm";

// Shows the About box with the product title.
void ShowAbout();

// Opens "Marlin.chm" from the plug-in's directory with the shell; alerts when that fails.
void ShowHelp();

// The help file's path for a module path: everything up to and including the module path's
// last directory separator, then "Marlin.chm". Empty when the path cannot be split.
std::string HelpPathForModule(const char* modulePath);
