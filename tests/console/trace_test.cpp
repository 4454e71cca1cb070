#include "console/trace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/open_beside_a_pipe.h"
#include "support/temporary_folder.h"

namespace {

using console::trace::Log;

// The watcher, the libpulse thread and whichever thread renders all stamp events, and during a
// stall's hand-over two of them at once: each took the same free slot and wrote it, so stamps
// were lost or torn (a data race that ThreadSanitizer reports). Several producers against the
// program thread's marks: every stamp is written once, whole, and each thread's in its order.
TEST(TraceTest, StampsFromSeveralThreadsAtOnceAreEachWrittenOnceInTheirOrder) {
    constexpr int Producers = 4;
    constexpr int StampsEach = 200;  // all of them fit the ring without a drain
    static_assert(Producers * StampsEach < static_cast<int>(Log::RingSize));
    const testing_support::TemporaryFolder folder("vekmc1-trace-");
    const std::string path = (folder / "trace").string();
    {
        Log log(path.c_str());
        ASSERT_TRUE(log.Enabled());
        std::latch start(Producers + 1);
        std::vector<std::thread> producers;
        for (int producer = 0; producer < Producers; ++producer) {
            producers.emplace_back([&, producer] {
                start.arrive_and_wait();
                for (int stamp = 0; stamp < StampsEach; ++stamp) {
                    if (stamp % 2 == 0) {
                        log.Stamp(nullptr, producer, stamp);
                    } else {
                        log.Stamp("device-stalled", 0, 0);
                    }
                }
            });
        }
        start.arrive_and_wait();
        for (int mark = 0; mark < 50; ++mark) log.Write("paint", std::to_string(mark));
        for (std::thread& producer : producers) producer.join();
    }
    std::ifstream file(path);
    std::map<int, std::vector<long long>> notesOf;
    int events = 0;
    int marks = 0;
    for (std::string line; std::getline(file, line);) {
        std::istringstream words(line);
        long long time = 0;
        std::string kind;
        words >> time >> kind;
        if (kind == "note") {
            int producer = -1;
            long long frames = -1;
            words >> producer >> frames;
            notesOf[producer].push_back(frames);
        } else if (kind == "device-stalled") {
            ++events;
        } else if (kind == "paint") {
            ++marks;
        } else {
            EXPECT_EQ(kind, "start") << "a torn line: " << line;
        }
    }
    EXPECT_EQ(marks, 50);
    EXPECT_EQ(events, Producers * StampsEach / 2);
    ASSERT_EQ(notesOf.size(), static_cast<std::size_t>(Producers));
    for (const auto& [producer, frames] : notesOf) {
        SCOPED_TRACE("producer " + std::to_string(producer));
        std::vector<long long> expected;
        for (long long stamp = 0; stamp < StampsEach; stamp += 2) expected.push_back(stamp);
        EXPECT_EQ(frames, expected);
    }
}

// A named pipe as the trace held the program in its open, before the first screen, until
// someone read the pipe. Now the file is opened without waiting and anything but a regular file
// is refused, pipes with or without a reader, devices and folders alike; nothing is written.
TEST(TraceTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
    const testing_support::TemporaryFolder folder("vekmc1-trace-");
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        const char* Name;
        std::string Path;
        bool Read;  // someone holds the pipe open for reading
    };
    const Case cases[] = {
        {"a named pipe that no one reads", pipe, false},
        {"a named pipe being read", pipe, true},
        {"a device", "/dev/null", false},
        {"a folder", folder.Path().string(), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const auto opening = testing_support::OpenBesideAPipe(
            pipe, test.Read, [&] { return std::make_unique<Log>(test.Path.c_str()); });
        EXPECT_TRUE(opening.Returned) << "the open waited for a reader";
        EXPECT_FALSE(opening.Given->Enabled());
        EXPECT_EQ(opening.Given->Refusal(), "vekmc1: cannot write the trace file '" + test.Path +
                                                "' (VEKMC1_TRACE): not a regular file");
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

// A regular file is written from its start, whatever it held before.
TEST(TraceTest, ARegularFileIsWrittenFromItsStart) {
    const testing_support::TemporaryFolder folder("vekmc1-trace-");
    const std::string path = (folder / "trace").string();
    std::ofstream(path) << std::string(10000, 'x') << "\n";
    {
        Log log(path.c_str());
        EXPECT_TRUE(log.Enabled());
        EXPECT_EQ(log.Refusal(), "");
        log.Write("paint", "12");
    }
    std::ifstream file(path);
    std::string first;
    std::string second;
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_NE(first.find(" start"), std::string::npos) << first;
    EXPECT_NE(second.find(" paint 12"), std::string::npos) << second;
    EXPECT_FALSE(std::getline(file, first)) << first;
}

}  // namespace
