#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace e2e {

// A shell with job control in the session's terminal, as a learner's would be: Ctrl-C and
// Ctrl-Z reach the program it runs and not the shell, and it stops a loop whose command died
// of Ctrl-C. Its prompt goes with its standard error to the session's file, so the terminal
// shows only what is typed and what the programs draw.
inline void StartJobControlShell(Session& session, Launch launch) {
    launch.CommandInsteadOfBinary = "sh -i";
    launch.Environment["PS1"] = "job-control$ ";
    session.Start(launch);
    // Keys typed before the shell has set its terminal up can be lost.
    const auto deadline = std::chrono::steady_clock::now() + DefaultWait;
    while (session.StandardError().find("job-control$ ") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
}

inline void RunInShell(Session& session, const std::string& commandLine) {
    session.Type(commandLine);
    session.SendKey("Enter");
}

}  // namespace e2e
