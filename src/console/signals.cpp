#include "console/signals.h"

#include <pthread.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/device.h"

namespace console {

void ThrowIfSignalled(Device& device) {
    if (const int signal = device.PendingSignal(); signal != 0) throw Interrupted{signal};
}

void EndBySignal(int signal) {
    std::fflush(nullptr);
    // Ctrl-\ asks for a core, but the program has already unwound and ended everything: a core
    // of these last steps would only fill the folder.
    if (rlimit core{}; signal == SIGQUIT && ::getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &core);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    // Only a signal whose default action is not the end comes back here.
    std::_Exit(128 + signal);
}

}  // namespace console
