// Entity type codes (the PRC type codes) and the flag values the records carry.
#pragma once

enum A3DEEntityType {
  kA3DTypeUnknown = -1,
  kA3DTypeTess3D = 172,
  kA3DTypeTess3DCompressed = 173,
  kA3DTypeTessFace = 174,
  kA3DTypeTess3DWire = 175,
  kA3DTypeTessMarkup = 176,
  kA3DTypeMiscCartesianTransformation = 202,
  kA3DTypeMiscGeneralTransformation = 207,
  kA3DTypeRiRepresentationItem = 231,
  kA3DTypeRiBrepModel = 232,
  kA3DTypeRiCurve = 233,
  kA3DTypeRiDirection = 234,
  kA3DTypeRiPlane = 235,
  kA3DTypeRiPointSet = 236,
  kA3DTypeRiPolyBrepModel = 237,
  kA3DTypeRiPolyWire = 238,
  kA3DTypeRiSet = 239,
  kA3DTypeRiCoordinateSystem = 240,
  kA3DTypeAsmModelFile = 301,
  kA3DTypeAsmProductOccurrence = 310,
  kA3DTypeAsmPartDefinition = 311,
};

// How a face's stretch of the triangulated index array is laid out
// (A3DTessFaceData::m_usUsedEntitiesFlags).
#define kA3DTessFaceDataPolyface 0x0001
#define kA3DTessFaceDataTriangle 0x0002
#define kA3DTessFaceDataTriangleFan 0x0004
#define kA3DTessFaceDataTriangleStripe 0x0008
#define kA3DTessFaceDataPolyfaceOneNormal 0x0010
#define kA3DTessFaceDataTriangleOneNormal 0x0020
#define kA3DTessFaceDataTriangleFanOneNormal 0x0040
#define kA3DTessFaceDataTriangleStripeOneNormal 0x0080
#define kA3DTessFaceDataPolyfaceTextured 0x0100
#define kA3DTessFaceDataTriangleTextured 0x0200
#define kA3DTessFaceDataTriangleFanTextured 0x0400
#define kA3DTessFaceDataTriangleStripeTextured 0x0800
#define kA3DTessFaceDataPolyfaceOneNormalTextured 0x1000
#define kA3DTessFaceDataTriangleOneNormalTextured 0x2000
#define kA3DTessFaceDataTriangleFanOneNormalTextured 0x4000
#define kA3DTessFaceDataTriangleStripeOneNormalTextured 0x8000

// In the point counts of one-normal fans and strips: the entity carries a single normal.
#define kA3DTessFaceDataNormalSingle 0x40000000
#define kA3DTessFaceDataNormalMask 0x3FFFFFFF

// A3DMiscCartesianTransformationData::m_ucBehaviour
#define kA3DTransformationIdentity 0x00
#define kA3DTransformationTranslate 0x01
#define kA3DTransformationRotate 0x02
#define kA3DTransformationMirror 0x04
#define kA3DTransformationScale 0x08
#define kA3DTransformationNonUniformScale 0x10
#define kA3DTransformationNonOrtho 0x20
#define kA3DTransformationHomogeneous 0x40
