// The export command behind the Export item and the tool bar button.
#ifndef MARLIN_PLUGIN_EXPORT_EXPORTCOMMAND_H
#define MARLIN_PLUGIN_EXPORT_EXPORTCOMMAND_H

// Exports the 3D content of the active document to a VTK file chosen by the user. 1 when the
// file was written; 0 when the user cancelled or a step failed (after its alert).
int ExportActiveDocument();

#endif  // MARLIN_PLUGIN_EXPORT_EXPORTCOMMAND_H
