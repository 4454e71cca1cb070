#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "reliability/reliability_fixture.h"

namespace {

using namespace reliability;
namespace fs = std::filesystem;

// One way into each mode: the keys that get it going, and how long it may run on its own
// (in ticks), so that an F9 drawn from that span lands anywhere in it.
struct Visit {
    std::string Keys;
    float Span;
};

const std::vector<Visit> Visits = {
    {"1ETA", 60.0f},             // character learning: three letters, then it waits
    {"2PARIS PARIS\r", 300.0f},  // a sentence
    {"3lesson.txt\r", 400.0f},   // the file reader, through a page break
    {"47\rYYM", 350.0f},         // seven random characters in groups, shown, mixed
    {"5KLMNOP\r", 5.0f},         // a new set, written to the start file
    {"6", 5.0f},                 // the about box, which waits for a key
};

std::string Lesson() {
    std::string text;
    for (int line = 0; line < 23; ++line) text += line % 2 == 0 ? "EE\r\n" : "T\r";
    return text;
}

// Thousands of visits to every mode, each left by F9 at a virtual time drawn at random (with
// a fixed seed) from the span the mode runs, so that it lands at any of its step boundaries,
// then Q at the menu. No file may be left open, no half-written copy of the start file may be
// left, and the start file is always whole; LeakSanitizer checks the memory at the end.
TEST_F(ReliabilityTest, EveryModeLeftByF9AtRandomStepsLeavesNothingBehind) {
    constexpr int VisitsPerMode = 1000;
    MakeFile("lesson.txt", Lesson());
    clock.SetLimit(std::chrono::hours(48));
    std::mt19937 random(20240611);
    const int descriptors = OpenDescriptors();
    std::string startFile;
    for (int visit = 0; visit < VisitsPerMode * static_cast<int>(Visits.size()); ++visit) {
        const Visit& mode = Visits[static_cast<std::size_t>(visit) % Visits.size()];
        std::string typed = mode.Keys;
        std::string newSet;
        if (typed[0] == '5') {
            const auto length = std::uniform_int_distribution<std::size_t>(1, 36)(random);
            for (std::size_t index = 0; index < length; ++index) {
                const int letter = std::uniform_int_distribution<int>(0, 25)(random);
                newSet += static_cast<char>('A' + letter);
            }
            typed = "5" + newSet + "\r";
        }
        // Never at the very moment of the mode's key: a key still unread when F9 acts is
        // dropped with it, as a key typed for the screen F9 leaves.
        const float at = std::uniform_real_distribution<float>(0.25f, mode.Span)(random);
        keys.Type(typed);
        keys.PressAt(clock.Elapsed() + console::ClockTick(at), key::F9);
        keys.Type("Q");
        const shell::ProgramExit exit = RunToExit();
        ASSERT_EQ(exit.Status, 0) << "visit " << visit << ": " << exit.Report;
        ASSERT_TRUE(keys.Empty());
        if (!newSet.empty()) {
            const std::string now = FileText("start.bat");
            ASSERT_TRUE(now == startFile || now == "vekmc1 " + newSet + "\r\n") << now;
            startFile = now;
            for (const auto& entry : fs::directory_iterator(".")) {
                const std::string name = entry.path().filename().string();
                ASSERT_NE(name.rfind(".start.bat.", 0), 0u) << name;
            }
        }
        if (visit % 100 == 0) {
            ASSERT_EQ(OpenDescriptors(), descriptors) << "visit " << visit;
        }
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_FALSE(startFile.empty());
    // F9 did land in the middle of sending, many times over.
    int cut = 0;
    for (const FakeTone::Heard& note : tone.Notes()) cut += note.Cut ? 1 : 0;
    EXPECT_GT(cut, VisitsPerMode);
}

}  // namespace
