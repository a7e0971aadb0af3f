#include "ConversionPipeline.h"

#include "A3DLibraryBinding.h"
#include "PrcStreamExtraction.h"

int ConvertDocumentToMeshes(AVDoc document, ON_ClassArray<ON_Mesh>& meshes) {
  const A3DLibrarySession library;
  if (!library.IsReady()) {
    return 0;
  }
  return Convert3DAnnotations(document, meshes);
}
