#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

#include "e2e/e2e_checks.h"
#include "e2e/tmux_session.h"
#include "e2e/tone_segments.h"
#include "e2e/wav_file.h"

namespace e2e {
namespace {

constexpr double SampleRate = 48000;
constexpr double SamplesPerTick = SampleRate * 5.0 / 91.0;  // 18.2 ticks a second
// Tone and gap lengths come from whole samples of a running tick sum, and the edges are found
// to a fraction of a sample: a fiftieth of a tick is far below any fault worth finding.
constexpr double TickTolerance = 0.02;

struct SpacingCase {
    const char* Name;
    const char* Key;  // pressed at the menu first; empty for the start values
    double CharacterGap;
};

class SentenceEndToEnd : public testing::TestWithParam<SpacingCase> {};

// "sos" typed in the sentence mode: SOS spelt out on row 7 and, in the recording, the three
// dots, three dashes and three dots at 950 Hz, each element followed by a 1-tick silence and
// each letter by the character gap of the spacing in force.
TEST_P(SentenceEndToEnd, SosIsShownAndRecordedWithItsTimings) {
    const SpacingCase& spacing = GetParam();
    Session session;
    const std::filesystem::path wav = session.Folder() / "sos.wav";
    session.Start(WithAudio("wav:" + wav.string()));
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    if (*spacing.Key != '\0') {
        session.Type(spacing.Key);
        ASSERT_TRUE(session.WaitFor([](const Screen& s) {
            return s.At(17, 10).Background == ansi::Red;
        })) << session.LastScreen().Dump();
    }
    session.Type("2");
    ASSERT_TRUE(session.WaitForText("Enter a sentence to change into morse...:"))
        << session.LastScreen().Dump();
    session.Type("sos");
    session.SendKey("Enter");
    ASSERT_TRUE(session.WaitForText("Press any key to continue...")) << session.LastScreen().Dump();
    const Screen screen = session.LastScreen();
    EXPECT_EQ(screen.Text(2, 10, 50), "You have chosen to change a sentence into morse...");
    EXPECT_EQ(screen.Text(5, 2, 4), "sos ");
    EXPECT_EQ(screen.Text(7, 1, 5), "\u2551SOS ") << screen.Dump();
    EXPECT_EQ(screen.Text(8, 2, 28), "Press any key to continue...") << screen.Dump();
    EXPECT_EQ(screen.Text(6, 2, 78), std::string(78, ' '));

    session.Type("x");
    ASSERT_TRUE(WaitForMenu(session)) << session.LastScreen().Dump();
    session.SendKey("F10");
    ASSERT_EQ(session.WaitForExit(), 0) << session.StandardError();

    WavContents recording;
    ASSERT_TRUE(IsCompleteWav(wav, &recording));
    ASSERT_EQ(recording.SampleRate, 48000);
    ASSERT_EQ(recording.Channels, 1);
    ASSERT_EQ(recording.Format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::vector<ToneSegment> tones = FindToneSegments(wav);
    ASSERT_EQ(tones.size(), 9u) << DescribeSegments(tones, SamplesPerTick);

    const std::vector<double> toneTicks = {1, 1, 1, 4, 4, 4, 1, 1, 1};
    const double letterGap = 1 + spacing.CharacterGap;
    const std::vector<double> gapTicks = {1, 1, letterGap, 1, 1, letterGap, 1, 1};
    for (std::size_t k = 0; k < tones.size(); ++k) {
        SCOPED_TRACE("tone " + std::to_string(k + 1) + DescribeSegments(tones, SamplesPerTick));
        EXPECT_NEAR(tones[k].Frequency, 950.0, 2.0);
        EXPECT_NEAR((tones[k].End - tones[k].Start) / SamplesPerTick, toneTicks[k], TickTolerance);
        if (k + 1 < tones.size()) {
            EXPECT_NEAR((tones[k + 1].Start - tones[k].End) / SamplesPerTick, gapTicks[k],
                        TickTolerance);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Spacings, SentenceEndToEnd,
                         testing::Values(SpacingCase{"StartValues", "", 18.2},
                                         SpacingCase{"CharacterSpacingB", "b", 6.0}),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace e2e
