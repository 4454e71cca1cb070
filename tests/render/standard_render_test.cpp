#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "analysis/wav_analysis.h"
#include "render/render.h"
#include "support/temporary_folder.h"

namespace {

using testing_support::TemporaryFolder;

struct Rendered {
    int Rate = 0;
    std::vector<analysis::Tone> Tones;
};

// The text rendered to a WAV file, and the tones the analyser finds in it.
Rendered RenderText(const std::string& text, const console::SoundSettings& sound) {
    const TemporaryFolder folder("vekmc1_standard_render_");
    std::ofstream(folder / "text.txt", std::ios::binary) << text;
    render::Request request;
    request.Input = (folder / "text.txt").string();
    request.Output = (folder / "text.wav").string();
    request.Sound = sound;
    const render::Outcome outcome = render::Render(request, [] { return 0; });
    EXPECT_EQ(outcome.Status, 0) << outcome.Message;
    const analysis::Recording recording = analysis::ReadWav(request.Output);
    return {recording.SampleRate, analysis::FindTones(recording)};
}

console::SoundSettings Standard(double speed, std::optional<double> effective = std::nullopt,
                                int rate = 48000) {
    console::SoundSettings sound;
    sound.Timing = console::Timing::Standard;
    sound.Speed = speed;
    sound.EffectiveSpeed = effective;
    sound.Rate = rate;
    return sound;
}

// In the file, as keyed: each tone from the start of its rise to the end of its fall (the ramps
// lie inside it), each gap from that end to the next rise. At 20 words per minute a dot is
// 60 ms, a dash 180 ms and PARIS with its word gap 3.000 s; with Farnsworth spacing the gaps
// between characters and words are the ARRL formula's 3ta/19 and 7ta/19, ta = (60c - 37.2s)/(sc)
// seconds, and PARIS lasts 60/s seconds. Each is within one sample, also at rates where a unit
// is not a whole number of samples.
TEST(StandardRenderTest, PARISKeysTheStandardLengthsToTheSample) {
    struct Case {
        double Character;
        std::optional<double> Effective;
        int Rate;
    };
    const Case cases[] = {
        {20, std::nullopt, 48000}, {5, std::nullopt, 48000}, {40, std::nullopt, 48000},
        {20, 10, 48000},           {20, 15, 44100},          {13, std::nullopt, 48000},
        {18, 7.5, 22050},          {100, 5, 8000},           {33.3, 21, 96000},
    };
    for (const Case& test : cases) {
        const double c = test.Character;
        const double s = test.Effective.value_or(c);
        SCOPED_TRACE(std::to_string(c) + "/" + std::to_string(s) + " at " +
                     std::to_string(test.Rate));
        const Rendered file = RenderText("PARIS PARIS\r\n", Standard(c, test.Effective, test.Rate));
        ASSERT_EQ(file.Tones.size(), 28u);  // .--. .- .-. .. ... twice
        const std::vector<analysis::Tone>& tones = file.Tones;
        const double unit = 1.2 / c * file.Rate;
        const double ta = (60 * c - 37.2 * s) / (s * c) * file.Rate;
        const auto keyed = [&](std::size_t k) { return tones[k].FallEnd - tones[k].RiseStart; };
        const auto gapAfter = [&](std::size_t k) {
            return tones[k + 1].RiseStart - tones[k].FallEnd;
        };
        EXPECT_NEAR(keyed(0), unit, 1.0);      // the dot of P
        EXPECT_NEAR(keyed(1), 3 * unit, 1.0);  // its dash
        EXPECT_NEAR(gapAfter(0), unit, 1.0);   // between them
        for (const std::size_t last : {3u, 5u, 8u, 10u}) {
            EXPECT_NEAR(gapAfter(last), 3 * ta / 19, 1.0) << "after tone " << last;
        }
        EXPECT_NEAR(gapAfter(13), 7 * ta / 19, 1.0);  // S to P
        EXPECT_NEAR(tones[14].RiseStart - tones[0].RiseStart, 60 / s * file.Rate, 1.0);
    }
}

// A text on the air: letters in either case, figures, the marks, the prosigns written in angle
// brackets in either case, a run of blanks or a line end as one word gap, and what has no code
// (a bare <, an unknown prosign, a letter beyond ASCII) left out without a gap of its own. The
// program's own timing keeps the file reader's sound: letters and figures only, the letters of
// a bracketed name among them.
TEST(StandardRenderTest, ATextSendsItsMarksAndProsignsWithOneGapBetweenWords) {
    const std::string text =
        "cq  de\tab1cd/p\r\nqth? <ar> <Kn>\r\n\r\nr, <hh> \xc3\xa9.= < 5nn<SK>\r\n";
    const Rendered standard = RenderText(text, Standard(25));
    EXPECT_EQ(analysis::MorsePatterns(standard.Tones),
              "-.-. --.- / -.. . / .- -... .---- -.-. -.. -..-. .--. / --.- - .... ..--.. / "
              ".-.-. / -.--. / .-. --..-- / .-.-.- -...- / ..... -. -. ...-.-");
    const double unit = 1.2 / 25 * standard.Rate;
    for (std::size_t k = 0; k + 1 < standard.Tones.size(); ++k) {
        const double gap = standard.Tones[k + 1].RiseStart - standard.Tones[k].FallEnd;
        SCOPED_TRACE(k);
        const double nearest = gap < 2 * unit ? unit : gap < 5 * unit ? 3 * unit : 7 * unit;
        EXPECT_NEAR(gap, nearest, 1.0);
    }
    console::SoundSettings program;
    program.Speed = 25;
    std::string letters = analysis::DecodeMorse(RenderText(text, program).Tones);
    std::erase(letters, ' ');
    EXPECT_EQ(letters, "CQDEAB1CDPQTHARKNRHH5NNSK");
}

// A run without blanks is sounded in pieces of about 4096 bytes, so that memory stays bounded;
// a piece never ends inside a prosign or inside a no-break space, whose halves would sound as
// nothing instead of a word gap.
TEST(StandardRenderTest, ALongRunIsSoundedInPiecesWithoutPartingAProsignOrABlank) {
    const auto dots = [](int count) {
        std::string patterns;
        for (int k = 0; k < count; ++k) patterns += k == 0 ? "." : " .";
        return patterns;
    };
    const std::string prosign = std::string(4094, 'e') + "<ar>";
    EXPECT_EQ(analysis::MorsePatterns(RenderText(prosign, Standard(100, {}, 8000)).Tones),
              dots(4094) + " .-.-.");
    const std::string blank = std::string(4095, 'e') + "\xc2\xa0t";
    EXPECT_EQ(analysis::MorsePatterns(RenderText(blank, Standard(100, {}, 8000)).Tones),
              dots(4095) + " / -");
}

// The groups a random render draws from a set with marks sound the marks in standard timing,
// as printed; in the program's own timing a mark is a silence, as on the screen.
TEST(StandardRenderTest, RandomGroupsSoundTheMarksOfTheirSetInStandardTimingOnly) {
    const TemporaryFolder folder("vekmc1_standard_render_");
    render::Request request;
    request.Count = 20;
    request.CharacterSet = "T.?";
    request.Seed = 7;
    request.Output = (folder / "groups.wav").string();
    request.Sound = Standard(30);
    const render::Outcome standard = render::Render(request, [] { return 0; });
    ASSERT_EQ(standard.Status, 0) << standard.Message;
    ASSERT_NE(standard.Sent.find_first_of(".?"), std::string::npos) << standard.Sent;
    std::string sent = standard.Sent;
    sent.pop_back();  // the line's end
    EXPECT_EQ(analysis::DecodeMorse(analysis::FindTones(analysis::ReadWav(request.Output))), sent);
    request.Sound = console::SoundSettings{};
    ASSERT_EQ(render::Render(request, [] { return 0; }).Status, 0);
    const std::size_t dashes = static_cast<std::size_t>(std::count(sent.begin(), sent.end(), 'T'));
    EXPECT_EQ(analysis::FindTones(analysis::ReadWav(request.Output)).size(), dashes);
}

}  // namespace
