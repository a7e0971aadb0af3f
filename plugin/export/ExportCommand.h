// The export command: target file, conversion, output options and the hand-over of the
// meshes to the mesh-output library, with every failure shown in one alert.
#pragma once

// 1 when the mesh-output library reported the file written; 0 when the user cancelled a
// dialog or a step failed (the failure has been shown in an alert).
int ExportActiveDocument();
