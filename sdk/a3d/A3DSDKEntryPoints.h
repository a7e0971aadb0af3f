// The entry points of the Acrobat 3D Library, in the order in which a client binds them,
// and the signatures of the operations that Marlin calls.
#pragma once

#include "A3DSDKEnums.h"
#include "A3DSDKStructures.h"
#include "A3DSDKTypes.h"

extern "C" {
typedef A3DStatus(A3D_API_CALL* PFA3DDllGetVersion)(A3DInt32* piMajorVersion,
                                                    A3DInt32* piMinorVersion);
typedef A3DStatus(A3D_API_CALL* PFA3DDllInitialize)(A3DInt32 iMajorVersion, A3DInt32 iMinorVersion);
typedef A3DStatus(A3D_API_CALL* PFA3DDllTerminate)();
typedef A3DStatus(A3D_API_CALL* PFA3DEntityGetType)(const A3DEntity* pEntity,
                                                    A3DEEntityType* peType);
typedef A3DStatus(A3D_API_CALL* PFA3DAsmModelFileLoadFromFile)(
    const A3DUTF8Char* pcFileName, const A3DRWParamsLoadData* pLoadParams,
    A3DAsmModelFile** ppModelFile);
typedef A3DStatus(A3D_API_CALL* PFA3DAsmModelFileDelete)(A3DAsmModelFile* pModelFile);
typedef A3DStatus(A3D_API_CALL* PFA3DAsmModelFileGet)(const A3DAsmModelFile* pModelFile,
                                                      A3DAsmModelFileData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DAsmProductOccurrenceGet)(
    const A3DAsmProductOccurrence* pOccurrence, A3DAsmProductOccurrenceData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DAsmPartDefinitionGet)(const A3DAsmPartDefinition* pPart,
                                                           A3DAsmPartDefinitionData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DRiRepresentationItemGet)(const A3DRiRepresentationItem* pItem,
                                                              A3DRiRepresentationItemData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DRiSetGet)(const A3DRiSet* pSet, A3DRiSetData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DRiCoordinateSystemGet)(
    const A3DRiCoordinateSystem* pCoordinateSystem, A3DRiCoordinateSystemData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DMiscCartesianTransformationGet)(
    const A3DMiscCartesianTransformation* pTransformation,
    A3DMiscCartesianTransformationData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DMiscGeneralTransformationGet)(
    const A3DMiscGeneralTransformation* pTransformation, A3DMiscGeneralTransformationData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DTessBaseGet)(const A3DTessBase* pTess, A3DTessBaseData* pData);
typedef A3DStatus(A3D_API_CALL* PFA3DTess3DGet)(const A3DTess3D* pTess, A3DTess3DData* pData);

// Slots of entry points that Marlin looks up but never calls.
typedef void(A3D_API_CALL* PFA3DUncalled)();
}

// A3D_ENTRY_POINT_LIST(TYPED, UNTYPED) expands TYPED(name) for every entry point that has a
// signature above and UNTYPED(name) for the others, in binding order.
#define A3D_ENTRY_POINT_LIST(TYPED, UNTYPED)          \
  UNTYPED(A3DXXXGet)                                  \
  UNTYPED(A3DXXXCreate)                               \
  TYPED(A3DDllInitialize)                             \
  TYPED(A3DDllTerminate)                              \
  TYPED(A3DDllGetVersion)                             \
  UNTYPED(A3DDllSetOutputFunctions)                   \
  UNTYPED(A3DDllSetProgressFunctions)                 \
  UNTYPED(A3DDllSetAllocationFunctions)               \
  TYPED(A3DEntityGetType)                             \
  UNTYPED(A3DEntityIsBaseWithGraphicsType)            \
  UNTYPED(A3DEntityIsBaseType)                        \
  UNTYPED(A3DDllActivateXMLTrace)                     \
  TYPED(A3DMiscGeneralTransformationGet)              \
  UNTYPED(A3DMiscGeneralTransformationCreate)         \
  TYPED(A3DMiscCartesianTransformationGet)            \
  UNTYPED(A3DMiscCartesianTransformationCreate)       \
  UNTYPED(A3DMiscEntityReferenceGet)                  \
  UNTYPED(A3DMiscEntityReferenceCreate)               \
  UNTYPED(A3DMiscEntityReferenceSet)                  \
  UNTYPED(A3DMiscReferenceOnTopologyGet)              \
  UNTYPED(A3DMiscReferenceOnTopologyCreate)           \
  UNTYPED(A3DMiscUTF8ToUnicode)                       \
  UNTYPED(A3DMiscUnicodeToUTF8)                       \
  UNTYPED(A3DCrvNurbsGet)                             \
  UNTYPED(A3DCrvNurbsCreate)                          \
  UNTYPED(A3DCrvBaseGetAsNurbs)                       \
  UNTYPED(A3DCrvLineGet)                              \
  UNTYPED(A3DCrvLineCreate)                           \
  UNTYPED(A3DCrvCircleGet)                            \
  UNTYPED(A3DCrvCircleCreate)                         \
  UNTYPED(A3DCrvEllipseGet)                           \
  UNTYPED(A3DCrvEllipseCreate)                        \
  UNTYPED(A3DCrvParabolaGet)                          \
  UNTYPED(A3DCrvParabolaCreate)                       \
  UNTYPED(A3DCrvHyperbolaGet)                         \
  UNTYPED(A3DCrvHyperbolaCreate)                      \
  UNTYPED(A3DCrvPolyLineGet)                          \
  UNTYPED(A3DCrvPolyLineCreate)                       \
  UNTYPED(A3DCrvCompositeGet)                         \
  UNTYPED(A3DCrvCompositeCreate)                      \
  UNTYPED(A3DCrvEquationGet)                          \
  UNTYPED(A3DCrvEquationCreate)                       \
  UNTYPED(A3DCrvTransformGet)                         \
  UNTYPED(A3DCrvTransformCreate)                      \
  UNTYPED(A3DCrvOnSurfGet)                            \
  UNTYPED(A3DCrvOnSurfCreate)                         \
  UNTYPED(A3DCrvOffsetGet)                            \
  UNTYPED(A3DCrvOffsetCreate)                         \
  UNTYPED(A3DCrvHelixGet)                             \
  UNTYPED(A3DCrvHelixCreate)                          \
  UNTYPED(A3DCrvIntersectionGet)                      \
  UNTYPED(A3DCrvIntersectionCreate)                   \
  UNTYPED(A3DCrvBlend02BoundaryGet)                   \
  UNTYPED(A3DCrvBlend02BoundaryCreate)                \
  UNTYPED(A3DSurfNurbsGet)                            \
  UNTYPED(A3DSurfNurbsCreate)                         \
  UNTYPED(A3DSurfBaseGetAsNurbs)                      \
  UNTYPED(A3DSurfSphereGet)                           \
  UNTYPED(A3DSurfSphereCreate)                        \
  UNTYPED(A3DSurfCylinderGet)                         \
  UNTYPED(A3DSurfCylinderCreate)                      \
  UNTYPED(A3DSurfTorusGet)                            \
  UNTYPED(A3DSurfTorusCreate)                         \
  UNTYPED(A3DSurfRevolutionGet)                       \
  UNTYPED(A3DSurfRevolutionCreate)                    \
  UNTYPED(A3DSurfExtrusionGet)                        \
  UNTYPED(A3DSurfExtrusionCreate)                     \
  UNTYPED(A3DSurfOffsetGet)                           \
  UNTYPED(A3DSurfOffsetCreate)                        \
  UNTYPED(A3DSurfPlaneGet)                            \
  UNTYPED(A3DSurfPlaneCreate)                         \
  UNTYPED(A3DSurfBlend01Get)                          \
  UNTYPED(A3DSurfBlend01Create)                       \
  UNTYPED(A3DSurfBlend02Get)                          \
  UNTYPED(A3DSurfBlend02Create)                       \
  UNTYPED(A3DSurfBlend03Get)                          \
  UNTYPED(A3DSurfBlend03Create)                       \
  UNTYPED(A3DSurfConeGet)                             \
  UNTYPED(A3DSurfConeCreate)                          \
  UNTYPED(A3DSurfCylindricalGet)                      \
  UNTYPED(A3DSurfCylindricalCreate)                   \
  UNTYPED(A3DSurfRuledGet)                            \
  UNTYPED(A3DSurfRuledCreate)                         \
  UNTYPED(A3DSurfPipeGet)                             \
  UNTYPED(A3DSurfPipeCreate)                          \
  UNTYPED(A3DSurfTransformGet)                        \
  UNTYPED(A3DSurfTransformCreate)                     \
  UNTYPED(A3DSurfFromCurvesGet)                       \
  UNTYPED(A3DSurfFromCurvesCreate)                    \
  TYPED(A3DTessBaseGet)                               \
  UNTYPED(A3DTessBaseSet)                             \
  TYPED(A3DTess3DGet)                                 \
  UNTYPED(A3DTess3DCreate)                            \
  UNTYPED(A3DTess3DWireGet)                           \
  UNTYPED(A3DTess3DWireCreate)                        \
  UNTYPED(A3DTessMarkupGet)                           \
  UNTYPED(A3DTessMarkupCreate)                        \
  UNTYPED(A3DGraphicsGet)                             \
  UNTYPED(A3DGraphicsCreate)                          \
  UNTYPED(A3DGlobalGetGraphStyleData)                 \
  UNTYPED(A3DGlobalInsertGraphStyle)                  \
  UNTYPED(A3DGlobalGetGraphRgbColorData)              \
  UNTYPED(A3DGlobalInsertGraphRgbColor)               \
  UNTYPED(A3DGlobalGetGraphLinePatternData)           \
  UNTYPED(A3DGlobalInsertGraphLinePattern)            \
  UNTYPED(A3DGlobalGetGraphMaterialData)              \
  UNTYPED(A3DGlobalInsertGraphMaterial)               \
  UNTYPED(A3DGlobalGetGraphPictureData)               \
  UNTYPED(A3DGlobalInsertGraphPicture)                \
  UNTYPED(A3DGlobalGetGraphDottingPatternData)        \
  UNTYPED(A3DGlobalInsertGraphDottingPattern)         \
  UNTYPED(A3DGlobalGetGraphHatchingPatternData)       \
  UNTYPED(A3DGlobalInsertGraphHatchingPattern)        \
  UNTYPED(A3DGlobalGetGraphSolidPatternData)          \
  UNTYPED(A3DGlobalInsertGraphSolidPattern)           \
  UNTYPED(A3DGlobalGetGraphVPicturePatternData)       \
  UNTYPED(A3DGlobalInsertGraphVPicturePattern)        \
  UNTYPED(A3DGraphCameraGet)                          \
  UNTYPED(A3DGraphCameraCreate)                       \
  UNTYPED(A3DGraphAmbientLightGet)                    \
  UNTYPED(A3DGraphAmbientLightCreate)                 \
  UNTYPED(A3DGraphPointLightGet)                      \
  UNTYPED(A3DGraphPointLightCreate)                   \
  UNTYPED(A3DGraphSpotLightGet)                       \
  UNTYPED(A3DGraphSpotLightCreate)                    \
  UNTYPED(A3DGraphDirectionalLightGet)                \
  UNTYPED(A3DGraphDirectionalLightCreate)             \
  UNTYPED(A3DGraphSceneDisplayParametersGet)          \
  UNTYPED(A3DGraphSceneDisplayParametersCreate)       \
  UNTYPED(A3DMiscCascadedAttributesCreate)            \
  UNTYPED(A3DMiscCascadedAttributesDelete)            \
  UNTYPED(A3DMiscCascadedAttributesGet)               \
  UNTYPED(A3DMiscCascadedAttributesPush)              \
  UNTYPED(A3DMiscCascadedAttributesPushTessFace)      \
  TYPED(A3DAsmModelFileLoadFromFile)                  \
  UNTYPED(A3DAsmModelFileWriteToFile)                 \
  TYPED(A3DAsmModelFileGet)                           \
  UNTYPED(A3DAsmModelFileCreate)                      \
  TYPED(A3DAsmModelFileDelete)                        \
  TYPED(A3DAsmProductOccurrenceGet)                   \
  UNTYPED(A3DAsmProductOccurrenceCreate)              \
  UNTYPED(A3DAsmProductOccurrenceSetProductPrototype) \
  TYPED(A3DAsmPartDefinitionGet)                      \
  UNTYPED(A3DAsmPartDefinitionCreate)                 \
  UNTYPED(A3DAsmFilterGet)                            \
  UNTYPED(A3DAsmFilterCreate)                         \
  TYPED(A3DRiRepresentationItemGet)                   \
  UNTYPED(A3DRiRepresentationItemSet)                 \
  TYPED(A3DRiSetGet)                                  \
  UNTYPED(A3DRiSetCreate)                             \
  UNTYPED(A3DRiPointSetGet)                           \
  UNTYPED(A3DRiPointSetCreate)                        \
  UNTYPED(A3DRiDirectionGet)                          \
  UNTYPED(A3DRiDirectionCreate)                       \
  TYPED(A3DRiCoordinateSystemGet)                     \
  UNTYPED(A3DRiCoordinateSystemCreate)                \
  UNTYPED(A3DRiCurveGet)                              \
  UNTYPED(A3DRiCurveCreate)                           \
  UNTYPED(A3DRiPlaneGet)                              \
  UNTYPED(A3DRiPlaneCreate)                           \
  UNTYPED(A3DRiBrepModelGet)                          \
  UNTYPED(A3DRiBrepModelCreate)                       \
  UNTYPED(A3DRiPolyBrepModelGet)                      \
  UNTYPED(A3DRiPolyBrepModelCreate)                   \
  UNTYPED(A3DRiPolyWireGet)                           \
  UNTYPED(A3DRiPolyWireCreate)                        \
  UNTYPED(A3DRootBaseGet)                             \
  UNTYPED(A3DRootBaseSet)                             \
  UNTYPED(A3DRootBaseWithGraphicsGet)                 \
  UNTYPED(A3DRootBaseWithGraphicsSet)                 \
  UNTYPED(A3DMiscAttributeGet)                        \
  UNTYPED(A3DMiscAttributeCreate)                     \
  UNTYPED(A3DTopoBodyGet)                             \
  UNTYPED(A3DTopoBodySet)                             \
  UNTYPED(A3DTopoContextGet)                          \
  UNTYPED(A3DTopoContextCreate)                       \
  UNTYPED(A3DTopoSingleWireBodyGet)                   \
  UNTYPED(A3DTopoSingleWireBodyCreate)                \
  UNTYPED(A3DTopoBrepDataGet)                         \
  UNTYPED(A3DTopoBrepDataCreate)                      \
  UNTYPED(A3DTopoConnexGet)                           \
  UNTYPED(A3DTopoConnexCreate)                        \
  UNTYPED(A3DTopoShellGet)                            \
  UNTYPED(A3DTopoShellCreate)                         \
  UNTYPED(A3DTopoFaceGet)                             \
  UNTYPED(A3DTopoFaceCreate)                          \
  UNTYPED(A3DTopoLoopGet)                             \
  UNTYPED(A3DTopoLoopCreate)                          \
  UNTYPED(A3DTopoCoEdgeGet)                           \
  UNTYPED(A3DTopoCoEdgeCreate)                        \
  UNTYPED(A3DTopoCoEdgeSetNeighbour)                  \
  UNTYPED(A3DTopoEdgeGet)                             \
  UNTYPED(A3DTopoEdgeCreate)                          \
  UNTYPED(A3DTopoWireEdgeGet)                         \
  UNTYPED(A3DTopoWireEdgeCreate)                      \
  UNTYPED(A3DTopoUniqueVertexGet)                     \
  UNTYPED(A3DTopoUniqueVertexCreate)                  \
  UNTYPED(A3DTopoMultipleVertexGet)                   \
  UNTYPED(A3DTopoMultipleVertexCreate)

inline constexpr int kA3DEntryPointCount = 199;
