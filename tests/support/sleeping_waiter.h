#pragma once

#include <thread>

#include "console/waiter.h"

namespace testing_support {

// Waits on the system clock by really sleeping, for tests whose other side is a real thread.
class SleepingWaiter final : public console::Waiter {
public:
    console::TimePoint Now() override { return console::Clock::now(); }
    void WaitUntil(console::TimePoint deadline, console::WaitReason) override {
        std::this_thread::sleep_until(deadline);
    }
};

}  // namespace testing_support
