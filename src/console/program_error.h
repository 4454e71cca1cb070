#pragma once

#include <string>

namespace console {

// Error numbers in the program's own numbering. Only FileNotFound is told apart by the handler.
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int OutOfMemory = 7;
inline constexpr int UnexpectedError = 51;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIoError = 57;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int BadFileName = 64;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;

// Raised by any failing operation; the main menu's loop hands it to the error handler.
// Deliberately not a std::exception, so no library handler can swallow it.
struct ProgramError {
    int Number;
    std::string Cause;  // for the line left on standard error after a fatal error
};

[[noreturn]] void Fail(int number, std::string cause);

const char* ErrorName(int number);

}  // namespace console
