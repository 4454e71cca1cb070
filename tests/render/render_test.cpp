#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "analysis/wav_analysis.h"
#include "console/setup_error.h"
#include "render/progress_bar.h"
#include "render/render.h"
#include "support/file_size_limit.h"
#include "support/temporary_folder.h"

namespace {

using testing_support::ScopedFileSizeLimit;
using testing_support::TemporaryFolder;

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

render::Outcome Render(const render::Request& request, int signalAfterChecks = -1) {
    int checks = 0;
    return render::Render(request, [&] {
        return signalAfterChecks >= 0 && ++checks > signalAfterChecks ? SIGTERM : 0;
    });
}

// The tone's frequency from the decoded samples alone, so that it serves the lossy formats too:
// the median spacing of upward zero crossings, each placed between its two samples.
double Pitch(const analysis::Recording& recording) {
    std::vector<double> crossings;
    bool armed = false;
    const std::vector<double>& samples = recording.Samples;
    for (std::size_t n = 1; n < samples.size(); ++n) {
        if (samples[n] < -0.1) armed = true;
        if (armed && samples[n - 1] < 0.0 && samples[n] >= 0.0) {
            crossings.push_back(static_cast<double>(n - 1) +
                                samples[n - 1] / (samples[n - 1] - samples[n]));
            armed = false;
        }
    }
    std::vector<double> periods;
    for (std::size_t k = 1; k < crossings.size(); ++k) {
        periods.push_back(crossings[k] - crossings[k - 1]);
    }
    if (periods.empty()) return 0.0;
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    return recording.SampleRate / periods[periods.size() / 2];
}

struct RenderRun {
    TemporaryFolder folder{"vekmc1_render_"};

    render::Request TextRequest(const std::string& text, const std::string& output) {
        WriteFile(folder / "text.txt", text);
        render::Request request;
        request.Input = (folder / "text.txt").string();
        request.Output = (folder / output).string();
        return request;
    }
};

// A dot, then a blank, then a dash: without options a dot is one tick at 950 Hz and full
// level; at 30 WPM every duration is a 40 ms dot-length, and pitch and level follow too.
TEST(RenderTest, SoundOptionsShapeEveryToneAndSilence) {
    struct Case {
        const char* Name;
        int Pitch;
        int Volume;
        std::optional<double> Speed;
        double SecondsPerTick;
        double Peak;
    };
    const Case cases[] = {
        {"no options", 950, 100, std::nullopt, 5.0 / 91.0, 0.5},
        {"30 WPM, 700 Hz, 40%", 700, 40, 30.0, 0.040, 0.2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        RenderRun run;
        render::Request request = run.TextRequest("e t\r\n", "sound.wav");
        request.Spacing = 2;  // a character gap of 6 ticks
        request.Sound.Pitch = test.Pitch;
        request.Sound.Volume = test.Volume;
        request.Sound.Speed = test.Speed;
        ASSERT_EQ(Render(request).Status, 0);
        const analysis::Recording recording = analysis::ReadWav(request.Output);
        const std::vector<analysis::Tone> tones = analysis::FindTones(recording);
        ASSERT_EQ(tones.size(), 2u);
        const double tick = test.SecondsPerTick * recording.SampleRate;
        EXPECT_NEAR(tones[0].FallEnd - tones[0].RiseStart, 1 * tick, 1.0);
        EXPECT_NEAR(tones[1].FallEnd - tones[1].RiseStart, 4 * tick, 1.0);
        // The element gap, the character gap after E and the fixed silence at the blank.
        EXPECT_NEAR(tones[1].RiseStart - tones[0].FallEnd, (1 + 6 + 6) * tick, 1.0);
        for (const analysis::Tone& tone : tones) {
            EXPECT_NEAR(tone.Frequency, test.Pitch, 0.05);
            EXPECT_NEAR(tone.Peak, test.Peak, 0.001);
        }
    }
}

TEST(RenderTest, EveryFormatReadsBackWithItsLengthAndPitch) {
    struct Case {
        const char* Output;
        int Rate;
        std::optional<int> Bitrate;
        std::int64_t Tolerance;  // frames; a low-rate MP3 has no room for its gapless header
    };
    const Case cases[] = {
        {"paris.wav", 8000, {}, 0},     {"paris.flac", 22050, {}, 0}, {"paris.ogg", 44100, {}, 0},
        {"paris.opus", 48000, {}, 0},   {"paris.mp3", 48000, {}, 0},  {"paris.mp3", 44100, 320, 0},
        {"paris.mp3", 11025, 16, 2304},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.Output) + " at " + std::to_string(test.Rate));
        RenderRun run;
        render::Request request = run.TextRequest("paris paris\r\n", "exact.wav");
        request.Sound.Rate = test.Rate;
        request.Sound.Speed = 40.0;
        ASSERT_EQ(Render(request).Status, 0);
        const auto expected =
            static_cast<std::int64_t>(analysis::ReadWav(request.Output).Samples.size());
        request.Output = (run.folder / test.Output).string();
        request.Bitrate = test.Bitrate;
        const render::Outcome outcome = Render(request);
        ASSERT_EQ(outcome.Status, 0) << outcome.Message;
        const analysis::Recording decoded = analysis::ReadWav(request.Output);
        EXPECT_EQ(decoded.SampleRate, test.Rate);
        EXPECT_NEAR(static_cast<double>(decoded.Samples.size()), static_cast<double>(expected),
                    static_cast<double>(test.Tolerance));
        EXPECT_NEAR(Pitch(decoded), 950.0, 2.0);
    }
}

// Whatever goes wrong, nothing is left under the output's name, an older output stays whole
// and no temporary file stays behind.
TEST(RenderTest, FailuresLeaveNothingUnderTheOutputsName) {
    struct Case {
        const char* Name;
        std::string Input;  // in the folder; "" for none
        int SignalAfterChecks;
        rlim_t FileSizeLimit;  // 0 for none
        int Status;
        const char* Says;
    };
    const std::string longText = std::string(200, 'h') + "\r\n";
    const Case cases[] = {
        {"missing input", "", -1, 0, 1, "vekmc1: cannot open '"},
        {"a folder", "folder", -1, 0, 1, "vekmc1: cannot read '"},
        {"an empty file", "empty.txt", -1, 0, 1, "vekmc1: there is no text in '"},
        {"a full disk", "long.txt", -1, 256 * 1024, 1, "new.wav': File too large"},
        {"a signal", "long.txt", 20, 0, 143, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TemporaryFolder folder("vekmc1_render_");
        std::filesystem::create_directory(folder / "folder");
        WriteFile(folder / "empty.txt", "");
        WriteFile(folder / "long.txt", longText);
        WriteFile(folder / "new.wav", "an older render");
        render::Request request;
        request.Input = (folder / (test.Input.empty() ? "missing.txt" : test.Input)).string();
        request.Output = (folder / "new.wav").string();
        // The render ignores the signal at the limit itself: left as it is, it would end the
        // test where the render did not.
        std::optional<ScopedFileSizeLimit> limit;
        if (test.FileSizeLimit != 0) {
            limit.emplace(test.FileSizeLimit, ScopedFileSizeLimit::Signal::AsItIs);
        }
        const render::Outcome outcome = Render(request, test.SignalAfterChecks);
        limit.reset();
        EXPECT_EQ(outcome.Status, test.Status);
        EXPECT_NE(outcome.Message.find(test.Says), std::string::npos) << outcome.Message;
        EXPECT_EQ(outcome.Message.find('\n'), std::string::npos);
        EXPECT_EQ(ReadFile(folder / "new.wav"), "an older render");
        EXPECT_EQ(folder.Names(),
                  (std::vector<std::string>{"empty.txt", "folder", "long.txt", "new.wav"}));
    }
}

TEST(RenderTest, RefusesWhatTheOutputCannotBeBeforeMakingAnything) {
    struct Case {
        const char* Output;
        int Rate;
        std::optional<int> Bitrate;
        const char* Says;
    };
    const Case cases[] = {
        {"out.aac", 48000, {}, "must end in .wav, .flac, .ogg, .opus or .mp3, not '"},
        {"out", 48000, {}, "must end in"},
        {"out.opus",
         44100,
         {},
         "a .opus file takes a rate of 8000, 12000, 16000, 24000 or 48000 "
         "Hz, not 44100"},
        {"out.mp3", 96000, {}, "a .mp3 file takes a rate of 8000, 11025,"},
        {"out.ogg", 48000, 64, "--bitrate goes with a .mp3 output only"},
        {"out.mp3", 11025, 128, "--bitrate takes 8 to 64 kbit/s for a .mp3 at 11025 Hz, not 128"},
        {"out.mp3", 48000, 16, "--bitrate takes 32 to 320 kbit/s"},
        {"text.wav", 48000, {}, "the output '"},  // the input itself
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Says);
        TemporaryFolder folder("vekmc1_render_");
        WriteFile(folder / "text.wav", "e\r\n");
        render::Request request;
        request.Input = (folder / "text.wav").string();
        request.Output = (folder / test.Output).string();
        request.Sound.Rate = test.Rate;
        request.Bitrate = test.Bitrate;
        try {
            Render(request);
            ADD_FAILURE() << "not refused";
        } catch (const console::SetupError& error) {
            EXPECT_NE(error.Message.find(test.Says), std::string::npos) << error.Message;
        }
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"text.wav"});
    }
}

// The characters printed are the ones heard: decoded from the file, they read the same. The
// same seed gives the same characters and the same file.
TEST(RenderTest, RandomGroupsAreRepeatableAndSoundAsPrinted) {
    TemporaryFolder folder("vekmc1_render_");
    render::Request request;
    request.Count = 70;
    request.CharacterSet = "ET";
    request.Seed = 12345;
    request.Spacing = 2;  // the character gap well apart from the element gap
    request.Sound.Speed = 60.0;
    request.Output = (folder / "first.wav").string();
    const render::Outcome first = Render(request);
    ASSERT_EQ(first.Status, 0) << first.Message;
    request.Output = (folder / "again.wav").string();
    const render::Outcome again = Render(request);
    EXPECT_EQ(again.Sent, first.Sent);
    EXPECT_EQ(ReadFile(folder / "again.wav"), ReadFile(folder / "first.wav"));
    // Thirteen groups of five to a line, then the last group.
    EXPECT_TRUE(std::regex_match(first.Sent, std::regex("([ET]{5} ){12}[ET]{5}\n[ET]{5}\n")))
        << first.Sent;
    std::string heard = first.Sent;
    std::replace(heard.begin(), heard.end(), '\n', ' ');
    heard.pop_back();
    EXPECT_EQ(analysis::DecodeMorse(
                  analysis::FindTones(analysis::ReadWav((folder / "first.wav").string()))),
              heard);
    request.Seed = 54321;
    EXPECT_NE(Render(request).Sent, first.Sent);
}

TEST(ProgressBarTest, OnATerminalOnlyAndAtMostTenTimesASecond) {
    using namespace std::chrono_literals;
    const auto start = render::ProgressBar::Clock::time_point{};
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "a terminal" : "a file");
        std::FILE* stream = std::tmpfile();
        {
            render::ProgressBar bar(stream, start, terminal);
            bar.Update(0.1, 60, start + 300ms);  // too early: a short render shows nothing
            bar.Update(0.25, 60, start + 1000ms);
            bar.Update(0.3, 60, start + 1050ms);  // within a tenth of a second
            bar.Update(0.5, 60, start + 2000ms);
        }
        std::rewind(stream);
        std::string written(4096, '\0');
        written.resize(std::fread(written.data(), 1, written.size(), stream));
        std::fclose(stream);
        if (!terminal) {
            EXPECT_EQ(written, "");
            continue;
        }
        const std::string first = render::ProgressBar::Line(0.25, 60, 1.0);
        const std::string second = render::ProgressBar::Line(0.5, 60, 2.0);
        EXPECT_EQ(first,
                  "Rendering [#######-----------------------]  25%  0:01 elapsed, 0:03 left");
        EXPECT_EQ(written,
                  "\r" + first + "\r" + second + "\r" + std::string(second.size(), ' ') + "\r");
    }
    EXPECT_EQ(render::ProgressBar::Line(std::nullopt, 3723, 4.0),
              "Rendering: 1:02:03 of sound, 0:04 elapsed");
}

}  // namespace
