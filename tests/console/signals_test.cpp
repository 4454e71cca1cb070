#include "console/signals.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

namespace {

extern "C" void EndByStatusOne(int) { ::_exit(1); }

// Each terminating signal ends the program by itself, whatever handler the program had set
// for it and even while it is blocked, so that the parent sees the signal and not a status.
TEST(EndBySignalTest, EndsByTheSignalItselfPastAHandlerAndABlock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                struct sigaction action {};
                action.sa_handler = &EndByStatusOne;
                sigemptyset(&action.sa_mask);
                ::sigaction(signal, &action, nullptr);
                sigset_t blocked;
                sigemptyset(&blocked);
                sigaddset(&blocked, signal);
                ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
                console::EndBySignal(signal);
            },
            testing::KilledBySignal(signal), "");
    }
}

}  // namespace
