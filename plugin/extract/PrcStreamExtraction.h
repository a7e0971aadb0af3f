// The document walk: finds the PRC streams of the document's 3D annotations, writes each to
// the temporary PRC file and converts it into meshes.
#pragma once

#include <PIHeaders.h>
#include <afxwin.h>
#include <opennurbs.h>

#include <cstdio>

// 1 when every PRC stream reached was written and converted (also when there is none); 0
// after the first failure, with the last error set. The collection is emptied first; the
// temporary file is deleted on every path out.
int Convert3DAnnotations(AVDoc document, ON_ClassArray<ON_Mesh>& meshes);

// 1 when the stream's decoded data has been copied whole into `file` (the temporary PRC file,
// open and held) and flushed to it; 0 with the last error set when the file cannot be written or
// the stream cannot be read.
int WriteStreamToFile(CosObj stream, FILE* file);
