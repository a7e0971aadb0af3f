// The names by which the plug-in is known outside its own module: the menu, menu items and tool
// bar button it adds to the viewer, and its temporary PRC file. The host that drives it (the
// command line's export, About and Help) picks them by these names, so both take them from here.
#pragma once

// The plug-in's own menu and its items.
inline constexpr char kMarlinMenuName[] = "ADBE:MarlinMenu";
inline constexpr char kExportItemName[] = "ADBE:Marlin_Export";
inline constexpr char kHelpItemName[] = "ADBE:Marlin_Help";
inline constexpr char kAboutItemName[] = "ADBE:Marlin_About";

// The entries in the viewer's own Help menus, and the tool bar button (which exports).
inline constexpr char kUsingExtensionsItemName[] = "ADBE:Marlin";
inline constexpr char kAboutExtensionsItemName[] = "ADBE:AboutMarlin";
inline constexpr char kToolButtonName[] = "ADBE:Marlin";

// The file each PRC stream is written to before the 3D library reads it, in the directory the
// `temp` environment variable names.
inline constexpr char kTemporaryPrcFileName[] = "MRVTemp.prc";
