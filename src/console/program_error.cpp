#include "console/program_error.h"

namespace console {

void Fail(int number, std::string cause) { throw ProgramError{number, std::move(cause)}; }

const char* ErrorName(int number) {
    switch (number) {
    case IllegalFunctionCall: return "illegal function call";
    case OutOfMemory: return "out of memory";
    case UnexpectedError: return "unexpected error";
    case FileNotFound: return "file not found";
    case DeviceIoError: return "device I/O error";
    case DiskFull: return "disk full";
    case InputPastEnd: return "input past end";
    case BadFileName: return "bad file name";
    case PermissionDenied: return "permission denied";
    case PathFileAccessError: return "path/file access error";
    case PathNotFound: return "path not found";
    default: return "error";
    }
}

}  // namespace console
