#pragma once

#include <exception>
#include <new>
#include <string>

#include "console/program_error.h"
#include "shell/traps.h"

namespace shell {

// Receives every failure. A missing file (53) returns quietly so the main menu starts afresh;
// any other number shows the fatal message, waits for a key (F9 and F10 among them), and ends
// the program with a failure status and a one-line report for standard error.
void HandleError(int number, const std::string& cause = {});

// The one catch ladder for a piece of the program's work: F9 ends it quietly, and every
// failure, a library's own included, goes to HandleError. A quit and a signal pass through.
template <class Work>
void RunHandlingErrors(Work&& work) {
    try {
        work();
    } catch (const MenuReturn&) {
    } catch (const ProgramError& error) {
        HandleError(error.Number, error.Cause);
    } catch (const std::bad_alloc&) {
        HandleError(console::OutOfMemory, "out of memory");
    } catch (const std::exception& error) {
        HandleError(console::UnexpectedError, error.what());
    }
}

}  // namespace shell
