#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/wav_analysis.h"
#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"
#include "e2e/wav_file.h"

namespace e2e {
namespace {

struct DrillRun {
    Session session;
    std::filesystem::path Wav = session.Folder() / "drill.wav";
    std::filesystem::path State = session.Folder() / "state";
    std::filesystem::path Trace = session.Folder() / "trace";

    void Start(const std::string& arguments) {
        Launch launch = WithArguments(arguments);
        launch.Environment["VEKMC1_STATE"] = State.string();
        launch.Environment["VEKMC1_AUDIO"] = "wav:" + Wav.string();
        launch.Environment["VEKMC1_TRACE"] = Trace.string();
        session.Start(launch);
    }

    // Waits for the drill's nth stamp of where the sound it sent ends, then for that moment
    // and a learner's moment after it, on the monotonic clock the stamps are taken by: a key
    // then answers what was heard whole.
    bool WaitUntilHeard(std::size_t nth, std::chrono::milliseconds after = 150ms) {
        const auto deadline = std::chrono::steady_clock::now() + DefaultWait;
        while (std::chrono::steady_clock::now() < deadline) {
            std::istringstream lines(ReadFile(Trace));
            std::size_t seen = 0;
            for (std::string line; std::getline(lines, line);) {
                std::istringstream fields(line);
                long long stamp = 0;
                std::string event;
                long long end = 0;
                if (!(fields >> stamp >> event >> end) || event != "sound-ends") continue;
                if (++seen < nth) continue;
                std::this_thread::sleep_until(
                    std::chrono::steady_clock::time_point(std::chrono::nanoseconds(end)) + after);
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // What the recording sounds like, read back as text.
    std::string Decoded() const {
        const std::vector<analysis::Tone> tones =
            analysis::FindTones(analysis::ReadWav(Wav.string()));
        return analysis::DecodeMorse(tones);
    }
};

// The first word of the text of a row inside the frame, from the column.
std::string WordAt(const Screen& screen, int row, int column) {
    std::istringstream text(screen.Text(row, column, 80 - column));
    std::string word;
    text >> word;
    return word;
}

// Two calls of a race copied in a real terminal: the log shows each call beside its copy, the
// speed follows the rules, F9 gives the results, and the recording decodes to exactly the
// calls the screen showed.
TEST(DrillsEndToEnd, ARaceIsRecordedAsTheScreenShowsIt) {
    DrillRun run;
    run.Start("--race --speed 30 --seed 3");
    Session& session = run.session;
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(3, 2, 40),
              Padded("Call 1 of 50    Speed 30 WPM    Score 0", 40));
    session.Type("x");
    // Each copied as K1ABC once it has been heard: wrong, so the speed falls.
    const char* const next[] = {"Call 2 of 50    Speed 28 WPM", "Call 3 of 50    Speed 26 WPM"};
    for (std::size_t call = 1; call <= 2; ++call) {
        ASSERT_TRUE(run.WaitUntilHeard(call)) << session.LastScreen().Dump();
        session.Type("k1abc");
        session.SendKey("Enter");
        ASSERT_TRUE(session.WaitForText(next[call - 1])) << session.LastScreen().Dump();
    }
    const Screen log = session.LastScreen();
    const std::string calls[] = {WordAt(log, 8, 8), WordAt(log, 9, 8)};
    for (int row = 8; row <= 9; ++row) {
        SCOPED_TRACE(row);
        ASSERT_NE(WordAt(log, row, 8), "K1ABC") << "the seed's calls must be others";
        // The copy lined up with the call: what was missed shows as a dot.
        std::string copy = WordAt(log, row, 25);
        for (std::size_t dot; (dot = copy.find("\u2219")) != std::string::npos;) copy.erase(dot, 3);
        EXPECT_EQ(copy, "K1ABC");
    }
    EXPECT_EQ(WordAt(log, 8, 42) + " " + WordAt(log, 9, 42), "30 28");

    session.SendKey("F9");
    ASSERT_TRUE(session.WaitForText("Press any key to end...")) << session.LastScreen().Dump();
    const Screen results = session.LastScreen();
    EXPECT_EQ(results.Text(2, 22, 22), "Callsign Race: Results");
    EXPECT_EQ(results.Text(5, 2, 50), Padded("Calls: 2 of 50 (ended early), 0 copied right", 50));
    EXPECT_EQ(WordAt(results, 9, 2), calls[0]);
    EXPECT_EQ(WordAt(results, 10, 2), calls[1]);
    EXPECT_EQ(results.Text(23, 2, 53), "Ended early: only a whole race counts among the best.");
    session.Type("x");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    EXPECT_EQ(session.StandardError(), "");
    ExpectRestoredTerminal(session);
    EXPECT_FALSE(std::filesystem::exists(run.State / "race-scores"));

    ASSERT_TRUE(IsCompleteWav(run.Wav));
    EXPECT_EQ(run.Decoded(), calls[0] + " " + calls[1]);
}

// Three characters in a real terminal: two answered K, the third E, which is no character of
// the set, so a miss: a character missed is sent again at once with its answer shown. The log and
// the results show what was sent, the progress file keeps the drill, and the recording decodes to
// the characters shown, the missed one twice.
TEST(DrillsEndToEnd, InstantRecognitionIsRecordedAsTheScreenShowsIt) {
    DrillRun run;
    run.Start("--instant --set KM --seed 2");
    Session& session = run.session;
    ASSERT_TRUE(session.WaitForText("Press any key to start...")) << session.LastScreen().Dump();
    EXPECT_EQ(session.LastScreen().Text(3, 2, 10), "Set: KM   ");
    session.Type("x");
    std::vector<std::string> sent;
    // The drill stamps where each sound it sends ends, a miss's second sending too.
    std::size_t stamps = 0;
    for (std::size_t character = 1; character <= 3; ++character) {
        ASSERT_TRUE(run.WaitUntilHeard(++stamps)) << session.LastScreen().Dump();
        session.Type(character == 3 ? "e" : "k");
        const std::string number = "    " + std::to_string(character) + "  ";
        ASSERT_TRUE(session.WaitFor([&](const Screen& s) {
            return s.Text(8 + static_cast<int>(character), 2, 7) == number;
        })) << session.LastScreen().Dump();
        sent.push_back(WordAt(session.LastScreen(), 8 + static_cast<int>(character), 9));
        if (WordAt(session.LastScreen(), 8 + static_cast<int>(character), 27) == "missed") {
            ++stamps;
        }
    }
    const Screen drill = session.LastScreen();
    const bool rightOf[] = {sent[0] == "K", sent[1] == "K", false};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const std::string time = WordAt(drill, 9 + k, 27);
        if (rightOf[k]) {
            EXPECT_NE(time, "missed");
            EXPECT_EQ(drill.Text(9 + k, 27 + static_cast<int>(time.size()), 3), " ms");
        } else {
            EXPECT_EQ(time, "missed");
        }
    }
    EXPECT_EQ(drill.Text(6, 2, 39), Padded(sent[2] == "K" ? "Missed: it was K  -.-  (you pressed E)"
                                                          : "Missed: it was M  --  (you pressed E)",
                                           39));
    // Once the third character's second sending is heard, in the rest before a fourth.
    ASSERT_TRUE(run.WaitUntilHeard(stamps)) << session.LastScreen().Dump();
    session.SendKey("F9");
    ASSERT_TRUE(session.WaitForText("Press any key to end...")) << session.LastScreen().Dump();
    const Screen results = session.LastScreen();
    EXPECT_EQ(results.Text(2, 22, 28), "Instant Recognition: Results");
    EXPECT_EQ(results.Text(5, 2, 70),
              Padded("Characters: 3 of 100 (ended early), at 25 WPM in standard timing", 70));
    session.Type("x");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();
    EXPECT_EQ(session.StandardError(), "");
    ExpectRestoredTerminal(session);
    const std::string kept = ReadFile(run.State / "progress");
    EXPECT_NE(kept.find(" drill=instant set=KM timing=standard wpm=25.0 sent=3 right="),
              std::string::npos)
        << kept;

    // A second's rest parts the characters as words are parted; a miss is sent again at
    // once, a moment after its key, as a character of the same word.
    std::string heard;
    for (int k = 0; k < 3; ++k) {
        heard += (k ? " " : "") + sent[static_cast<std::size_t>(k)];
        if (!rightOf[k]) heard += sent[static_cast<std::size_t>(k)];
    }
    ASSERT_TRUE(IsCompleteWav(run.Wav));
    EXPECT_EQ(run.Decoded(), heard);
}

}  // namespace
}  // namespace e2e
