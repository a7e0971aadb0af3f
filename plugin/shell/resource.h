// Resource identifiers of the plug-in's module.
#ifndef MARLIN_PLUGIN_SHELL_RESOURCE_H
#define MARLIN_PLUGIN_SHELL_RESOURCE_H

// The tool bar button's picture: 20 by 20 pixels, 16 colours.
#define IDB_TOOLBAR 102

#endif  // MARLIN_PLUGIN_SHELL_RESOURCE_H
