#include "A3DLibraryBinding.h"
#include "ConversionPipeline.h"
#include "PrcStreamExtraction.h"

int ConvertDocumentToMeshes(AVDoc document, ON_ClassArray<ON_Mesh>& meshes) {
  HMODULE library = LoadA3DLibrary();
  if (library == nullptr) {
    return 0;
  }
  if (!InitializeA3DLibrary()) {
    FreeA3DLibrary(library);
    return 0;
  }
  const int result = Convert3DAnnotations(document, meshes);
  TerminateA3DLibrary();
  FreeA3DLibrary(library);
  return result;
}
