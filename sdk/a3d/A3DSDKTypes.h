// Scalar, status and handle types of the Acrobat 3D Library interface.
#pragma once

#include <cstdint>

typedef std::int8_t A3DInt8;
typedef std::uint8_t A3DUns8;
typedef std::int16_t A3DInt16;
typedef std::uint16_t A3DUns16;
typedef std::int32_t A3DInt32;
typedef std::uint32_t A3DUns32;
typedef double A3DDouble;
typedef char A3DBool;
typedef char A3DUTF8Char;
typedef void* A3DPtr;
typedef void A3DVoid;

// Every call returns a status: 0 is success, anything else a failure.
typedef A3DInt32 A3DStatus;

#define A3D_SUCCESS 0
#define A3D_ERROR (-1)
#define A3D_INVALID_DATA_STRUCT_SIZE (-2)
#define A3D_INVALID_ENTITY_NULL (-3)
#define A3D_INVALID_ENTITY_TYPE (-4)
#define A3D_NOT_INITIALIZED (-5)
#define A3D_ALREADY_INITIALIZED (-6)
#define A3D_LOAD_CANNOT_ACCESS_CADFILE (-7)
#define A3D_LOAD_INVALID_FILE_FORMAT (-8)
#define A3D_INCOMPATIBLE_FUNCTION_WITH_VERSION (-9)

// Entities are opaque: the caller only ever holds pointers to them.
typedef void A3DEntity;
typedef void A3DAsmModelFile;
typedef void A3DAsmProductOccurrence;
typedef void A3DAsmPartDefinition;
typedef void A3DRiRepresentationItem;
typedef void A3DRiSet;
typedef void A3DRiCoordinateSystem;
typedef void A3DTessBase;
typedef void A3DTess3D;
typedef void A3DMiscTransformation;
typedef void A3DMiscCartesianTransformation;
typedef void A3DMiscGeneralTransformation;
typedef void A3DRWParamsLoadData;

#ifdef _WIN32
#define A3D_API_CALL __cdecl
#else
#define A3D_API_CALL
#endif
