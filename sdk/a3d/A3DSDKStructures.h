// The data records that the Get operations fill. Before a Get the caller zero-fills the
// record and sets m_usStructSize (A3D_INITIALIZE_DATA); the same Get with a null entity and
// the same record releases what the library put into it.
//
// Field positions are those of the 32-bit library (checked below when pointers are 4 bytes);
// on other targets the records use the native layout and m_usStructSize holds its size.
#pragma once

#include <cstddef>
#include <cstring>

#include "A3DSDKTypes.h"

#define A3D_INITIALIZE_DATA(T, S)                          \
  do {                                                     \
    std::memset(&(S), 0, sizeof(T));                       \
    (S).m_usStructSize = static_cast<A3DUns16>(sizeof(T)); \
  } while (0)

struct A3DVector3dData {
  A3DUns16 m_usStructSize;
  alignas(8) A3DDouble m_dX;
  A3DDouble m_dY;
  A3DDouble m_dZ;
};

struct A3DBoundingBoxData {
  A3DUns16 m_usStructSize;
  A3DVector3dData m_sMin;
  A3DVector3dData m_sMax;
};

struct A3DAsmModelFileData {
  A3DUns16 m_usStructSize;
  A3DBool m_bUnitFromCAD;
  alignas(8) A3DDouble m_dUnit;  // millimetres per model unit
  A3DUns32 m_uiPOccurrencesSize;
  A3DAsmProductOccurrence** m_ppPOccurrences;
};

struct A3DAsmProductOccurrenceData {
  A3DUns16 m_usStructSize;
  A3DUns32 m_uiPOccurrencesSize;
  A3DAsmProductOccurrence** m_ppPOccurrences;
  A3DAsmPartDefinition* m_pPart;             // may be null
  A3DAsmProductOccurrence* m_pPrototype;     // may be null
  A3DAsmProductOccurrence* m_pExternalData;  // may be null
  // Placement relative to the parent: a Cartesian (202) or general (207) transformation,
  // or null for none.
  A3DMiscTransformation* m_pLocation;
  A3DUns8 m_ucBehaviour;
  A3DUns8 m_ucProductInformationFlags;
  A3DInt32 m_iProductLoadStatus;
  A3DPtr m_apReserved[10];
};

struct A3DAsmPartDefinitionData {
  A3DUns16 m_usStructSize;
  A3DBoundingBoxData m_sBoundingBox;
  A3DUns32 m_uiRepItemsSize;
  A3DRiRepresentationItem** m_ppRepItems;
  A3DUns32 m_uiAnnotationsSize;
  A3DPtr* m_ppAnnotations;
  A3DUns32 m_uiViewsSize;
  A3DPtr* m_ppViews;
};

struct A3DRiRepresentationItemData {
  A3DUns16 m_usStructSize;
  A3DTessBase* m_pTessBase;                    // may be null
  A3DRiCoordinateSystem* m_pCoordinateSystem;  // may be null
};

struct A3DRiSetData {
  A3DUns16 m_usStructSize;
  A3DUns32 m_uiRepItemsSize;
  A3DRiRepresentationItem** m_ppRepItems;
};

struct A3DRiCoordinateSystemData {
  A3DUns16 m_usStructSize;
  A3DMiscTransformation* m_pTransformation;  // Cartesian (202) or general (207)
};

// The stored form of a Cartesian transformation. Fields whose behaviour bit is clear hold
// their neutral values: origin 0, axes X = (1,0,0) and Y = (0,1,0), scale (1,1,1),
// homogeneous terms (0,0,0,1). m_sZVector is stored only for non-orthogonal frames
// (kA3DTransformationNonOrtho); otherwise Z = X x Y, reversed when mirrored.
struct A3DMiscCartesianTransformationData {
  A3DUns16 m_usStructSize;
  A3DVector3dData m_sOrigin;
  A3DVector3dData m_sXVector;
  A3DVector3dData m_sYVector;
  A3DVector3dData m_sZVector;
  A3DVector3dData m_sScale;
  A3DDouble m_adHomogeneous[4];
  A3DUns8 m_ucBehaviour;
};

// A 4x4 matrix in column-major order: m_adCoeff[4*j + i] is row i, column j; elements
// 12..14 are the translation.
struct A3DMiscGeneralTransformationData {
  A3DUns16 m_usStructSize;
  alignas(8) A3DDouble m_adCoeff[16];
};

struct A3DTessBaseData {
  A3DUns16 m_usStructSize;
  A3DBool m_bIsCalculated;
  A3DUns32 m_uiCoordSize;  // number of doubles, three per point
  A3DDouble* m_pdCoords;
};

// One face of a 3D tessellation: how its stretch of the triangulated index array is laid out.
struct A3DTessFaceData {
  A3DUns16 m_usStructSize;
  A3DUns16 m_usUsedEntitiesFlags;  // kA3DTessFaceData* bits
  A3DUns32 m_uiStartTriangulated;  // first entry of the stretch
  A3DUns32 m_uiSizesTriangulatedSize;
  A3DUns32* m_puiSizesTriangulated;      // per set flag, in ascending bit order
  A3DUns32 m_uiTextureCoordIndexesSize;  // texture entries per vertex in textured layouts
  A3DUns32 m_uiStartWire;
  A3DUns32 m_uiSizesWireSize;
  A3DUns32* m_puiSizesWire;
  A3DUns32 m_uiStyleIndexesSize;
  A3DUns32* m_puiStyleIndexes;
  A3DBool m_bIsRGBA;
  A3DUns32 m_uiRGBAVerticesSize;
  A3DUns8* m_pucRGBAVertices;
  A3DUns8 m_ucBehaviour;
};

struct A3DTess3DData {
  A3DUns16 m_usStructSize;
  A3DBool m_bHasFaces;
  // No normals are stored: the index array then holds no normal entries.
  A3DBool m_bMustRecalculateNormals;
  A3DUns32 m_uiNormalSize;  // number of doubles, three per normal
  A3DDouble* m_pdNormals;
  A3DUns32 m_uiWireIndexSize;
  A3DUns32* m_puiWireIndexes;
  A3DUns8 m_ucNormalsRecalculationFlags;
  A3DUns32 m_uiTriangulatedIndexSize;
  A3DUns32* m_puiTriangulatedIndexes;
  A3DUns32 m_uiFaceTessSize;
  A3DTessFaceData* m_psFaceTessData;
  A3DUns32 m_uiTextureCoordSize;  // number of doubles
  A3DDouble* m_pdTextureCoords;
  alignas(8) A3DDouble m_dCreaseAngle;
  A3DBool m_bHasLoops;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(A3DAsmModelFileData) == 24);
static_assert(offsetof(A3DAsmModelFileData, m_uiPOccurrencesSize) == 16);
static_assert(offsetof(A3DAsmModelFileData, m_ppPOccurrences) == 20);
static_assert(sizeof(A3DAsmProductOccurrenceData) == 76);
static_assert(offsetof(A3DAsmProductOccurrenceData, m_uiPOccurrencesSize) == 4);
static_assert(offsetof(A3DAsmProductOccurrenceData, m_ppPOccurrences) == 8);
static_assert(offsetof(A3DAsmProductOccurrenceData, m_pPart) == 12);
static_assert(offsetof(A3DAsmProductOccurrenceData, m_pPrototype) == 16);
static_assert(offsetof(A3DAsmProductOccurrenceData, m_pExternalData) == 20);
static_assert(sizeof(A3DAsmPartDefinitionData) == 104);
static_assert(offsetof(A3DAsmPartDefinitionData, m_uiRepItemsSize) == 80);
static_assert(offsetof(A3DAsmPartDefinitionData, m_ppRepItems) == 84);
static_assert(sizeof(A3DRiRepresentationItemData) == 12);
static_assert(offsetof(A3DRiRepresentationItemData, m_pTessBase) == 4);
static_assert(sizeof(A3DTessBaseData) == 12);
static_assert(offsetof(A3DTessBaseData, m_uiCoordSize) == 4);
static_assert(offsetof(A3DTessBaseData, m_pdCoords) == 8);
static_assert(sizeof(A3DTess3DData) == 64);
static_assert(offsetof(A3DTess3DData, m_uiTriangulatedIndexSize) == 24);
static_assert(offsetof(A3DTess3DData, m_puiTriangulatedIndexes) == 28);
#endif
