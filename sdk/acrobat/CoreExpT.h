// Core types of the Acrobat plug-in interface: integers, atoms, function tables (HFT),
// callbacks, the extension handle, error codes and exception frames.
#ifndef MARLIN_SDK_ACROBAT_COREEXPT_H
#define MARLIN_SDK_ACROBAT_COREEXPT_H

#include <cstdint>

// Calling conventions of procedures passed across the host boundary: cdecl on Windows,
// the platform's own convention elsewhere. ACCB1/ACCB2 go around definitions,
// ACCBPROTO1/ACCBPROTO2 around prototypes and pointer types.
#if defined(_WIN32)
#define ACCB1
#define ACCB2 __cdecl
#define ACCBPROTO1
#define ACCBPROTO2 __cdecl
#else
#define ACCB1
#define ACCB2
#define ACCBPROTO1
#define ACCBPROTO2
#endif

typedef std::int8_t ASInt8;
typedef std::uint8_t ASUns8;
typedef std::int16_t ASInt16;
typedef std::uint16_t ASUns16;
typedef std::int32_t ASInt32;
typedef std::uint32_t ASUns32;

// Booleans are 16 bits wide; any non-zero value is true.
typedef ASUns16 ASBool;

// Atoms: 16-bit numbers, one per distinct string, equal strings giving equal atoms.
typedef ASUns16 ASAtom;
#define ASAtomNull ((ASAtom)0xFFFF)

// Table versions: major in the high 16 bits, minor in the low 16 bits.
typedef ASUns32 ASVersion;
#define HFT_ERROR_NO_VERSION ((ASVersion)0xFFFFFFFF)

// A host function table: an array of entry points indexed by selector.
typedef void* HFTEntry;
typedef HFTEntry* HFT;
typedef ASUns32 Selector;

// The handle the host gives each extension (plug-in) at start-up.
typedef struct _t_Extension* ExtensionID;
typedef ExtensionID ASExtension;

// A procedure wrapped by ASCallbackCreate so the host may call it. Only the host calls
// through a callback; the plug-in never dereferences one.
typedef void* ASCallback;

// Error codes raised by the host. Zero is "no error"; ASGetErrorString gives the text.
typedef ASInt32 ASErrorCode;
enum {
  genErrNoError = 0,
  genErrGeneral = 1,          // an unclassified failure inside the host
  genErrNoMemory = 2,         // the host ran out of memory
  genErrBadParm = 3,          // a handle or argument the host does not know
  genErrNotImplemented = 4,   // the entry point is not served by this host
  fileErrRead = 16,           // a file or stream could not be read
  pdErrBadFile = 32,          // the document is damaged
  pdErrBadAnnotation = 33,    // an annotation is damaged
  cosErrExpectedName = 48,    // an object that should be a name is not
  cosErrExpectedDict = 49,    // an object that should be a dictionary is not
  cosErrExpectedStream = 50,  // an object that should be a stream is not
  cosErrReadError = 51        // a stream's data could not be read or decoded
};

// An exception frame, owned by the plug-in (on its stack) and pushed with
// ASPushExceptionFrame. When a host entry point fails while frames are pushed, the host
// stores the error code in the innermost frame; the call wrappers turn that into a branch
// to the HANDLER of the innermost DURING (see PIExcept.h).
typedef struct _t_ASExceptionFrame {
  ASErrorCode errorCode;  // 0 until the host raises while this frame is innermost
  void* hostData;         // reserved for the host
} ASExceptionFrame;

#endif  // MARLIN_SDK_ACROBAT_COREEXPT_H
