#pragma once

#include <termios.h>

#include <string_view>

namespace devices {

// The terminal put back on a crash. While one of these lives, a crash signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) writes the bytes last handed over and sets the shell's line
// settings again, with nothing but calls that are safe in a signal handler, then goes on to
// the signal's earlier action: the default one, or a sanitizer's report. Nothing of the sound
// is touched on the way.
class CrashRestore {
public:
    explicit CrashRestore(const termios& shellModes);
    ~CrashRestore();  // the earlier actions back
    CrashRestore(const CrashRestore&) = delete;
    CrashRestore& operator=(const CrashRestore&) = delete;

    // What to write to the terminal on a crash; cut at 255 bytes.
    void SetBytes(std::string_view bytes);
};

}  // namespace devices
