/*
 * Gives each known error code a fixed sentence, which ErrorState uses when an error was raised
 * without a text or when the code asked about is not the last one raised.
 */
#include "host_error.h"

namespace marlin::host {

const char* ErrorCodeText(ASErrorCode code) {
  switch (code) {
    case genErrNoError:
      return "No error";
    case genErrNoMemory:
      return "Out of memory";
    case genErrBadParm:
      return "Bad parameter";
    case genErrNotImplemented:
      return "The host does not provide this operation";
    case fileErrRead:
      return "The file could not be read";
    case pdErrBadFile:
      return "The document is damaged";
    case pdErrBadAnnotation:
      return "An annotation is damaged";
    case cosErrExpectedName:
      return "An object that should be a name is not";
    case cosErrExpectedDict:
      return "An object that should be a dictionary is not";
    case cosErrExpectedStream:
      return "An object that should be a stream is not";
    case cosErrReadError:
      return "The data of a stream could not be read";
    // Codes not listed above still get a text, so the result is never null and can be made into a
    // std::string.
    default:
      return "An error occurred in the host";
  }
}

}  // namespace marlin::host
