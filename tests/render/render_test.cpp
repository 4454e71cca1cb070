#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "analysis/wav_analysis.h"
#include "console/setup_error.h"
#include "render/progress_bar.h"
#include "render/render.h"
#include "sound_outputs/sound_file_writer.h"
#include "support/file_size_limit.h"
#include "support/scoped_environment.h"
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

// The bit rates, in kbit/s, of the layer III frames in an MP3 file, first to last.
std::vector<int> Mp3FrameBitrates(const std::string& bytes) {
    static constexpr int Mpeg1[16] = {0,   32,  40,  48,  56,  64,  80, 96,
                                      112, 128, 160, 192, 224, 256, 320};
    static constexpr int Mpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int Rates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    std::vector<int> bitrates;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[at + k]); };
        const int version = byte(1) >> 3 & 3;
        const int index = byte(2) >> 4;
        const int rateIndex = byte(2) >> 2 & 3;
        if (byte(0) != 0xFF || (byte(1) & 0xE0) != 0xE0 || version == 1 ||
            (byte(1) >> 1 & 3) != 1 || index == 0 || index == 15 || rateIndex == 3) {
            ++at;
            continue;
        }
        const int kbit = version == 3 ? Mpeg1[index] : Mpeg2[index];
        const int rate = Rates[version][rateIndex];
        const int samples = version == 3 ? 1152 : 576;
        bitrates.push_back(kbit);
        at += static_cast<std::size_t>(samples / 8 * kbit * 1000 / rate + (byte(2) >> 1 & 1));
    }
    return bitrates;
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

// Once, each byte of a UTF-8 character was a character of its own: "é" gave two silent gaps.
// A well-formed sequence now counts as one character, and so does each piece of a broken one,
// so every text here sounds as "a%b", one character without a code between A and B.
TEST(RenderTest, AUtf8CharacterCountsAsOneCharacter) {
    RenderRun run;
    render::Request request = run.TextRequest("a%b\r\n", "plain.wav");
    ASSERT_EQ(Render(request).Status, 0);
    const std::string plain = ReadFile(request.Output);
    const struct {
        const char* Name;
        const char* Text;
    } cases[] = {
        {"two bytes", "a\u00e9b\r\n"},
        {"three bytes", "a\u20acb\r\n"},
        {"four bytes", "a\U0001F600b\r\n"},
        {"a byte of another encoding",
         "a\xe9"
         "b\r\n"},
        {"a sequence broken off",
         "a\xe2\x82"
         "b\r\n"},
        {"a continuation byte alone",
         "a\x82"
         "b\r\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        request = run.TextRequest(test.Text, "utf8.wav");
        ASSERT_EQ(Render(request).Status, 0);
        EXPECT_TRUE(ReadFile(request.Output) == plain);
    }
}

// Once, a set beyond ASCII was printed in the code page: "é1" came out with byte 0x82. The
// characters sent go to standard output in the user's encoding, here UTF-8. The same seed
// draws the same places from a set of the same size, so "X1" shows where each é must be.
TEST(RenderTest, TheCharactersSentArePrintedInTheUsersEncoding) {
    const testing_support::ScopedEnvironment locale("LC_ALL", "C.UTF-8");
    TemporaryFolder folder("vekmc1_render_");
    render::Request request;
    request.Count = 12;
    request.Seed = 1;
    request.Output = (folder / "groups.wav").string();
    request.CharacterSet = "X1";
    const render::Outcome plain = Render(request);
    request.CharacterSet =
        "\x82"
        "1";  // é in the code page
    const render::Outcome accented = Render(request);
    ASSERT_EQ(accented.Status, 0) << accented.Message;
    std::string expected;
    for (const char character : plain.Sent)
        expected += character == 'X' ? "\u00e9" : std::string(1, character);
    EXPECT_NE(expected, plain.Sent);
    EXPECT_EQ(accented.Sent, expected);
}

// Every MPEG rate at every kind of sample rate is the one the frames carry.
TEST(RenderTest, EveryMpegBitrateIsEncodedAsAsked) {
    RenderRun run;
    render::Request request = run.TextRequest("paris\r\n", "rate.mp3");
    request.Sound.Speed = 100.0;
    for (const int rate : {48000, 22050, 11025}) {
        for (const int bitrate : audio::Mp3BitratesAt(rate)) {
            SCOPED_TRACE(std::to_string(bitrate) + " kbit/s at " + std::to_string(rate) + " Hz");
            request.Sound.Rate = rate;
            request.Bitrate = bitrate;
            const render::Outcome outcome = Render(request);
            ASSERT_EQ(outcome.Status, 0) << outcome.Message;
            const std::vector<int> frames = Mp3FrameBitrates(ReadFile(request.Output));
            ASSERT_GT(frames.size(), 2u);
            EXPECT_EQ(std::count(frames.begin(), frames.end(), bitrate),
                      static_cast<std::ptrdiff_t>(frames.size()));
        }
    }
}

// The nominal bit rate a Vorbis file's identification header gives, in bit/s.
int VorbisNominalBitrate(const std::string& bytes) {
    const std::size_t at = bytes.find("\x01vorbis");
    if (at == std::string::npos || at + 24 > bytes.size()) return 0;
    int nominal = 0;
    std::memcpy(&nominal, bytes.data() + at + 20, sizeof nominal);  // little-endian, as here
    return nominal;
}

// Vorbis takes a quality and Opus a bit rate, so that a comparison with another encoder can
// be like for like. Without them each stays at its encoder's own (Vorbis quality 4).
TEST(RenderTest, VorbisQualityAndOpusBitrateSetTheEncoder) {
    RenderRun run;
    render::Request request = run.TextRequest("paris paris paris\r\n", "q.ogg");
    request.Sound.Rate = 44100;
    const auto nominal = [&](std::optional<double> quality) {
        request.Quality = quality;
        const render::Outcome outcome = Render(request);
        EXPECT_EQ(outcome.Status, 0) << outcome.Message;
        return VorbisNominalBitrate(ReadFile(request.Output));
    };
    const int lowest = nominal(0.0);
    const int usual = nominal(std::nullopt);
    EXPECT_EQ(nominal(4.0), usual);
    const int high = nominal(7.0);
    const int highest = nominal(10.0);
    EXPECT_LT(lowest, usual);
    EXPECT_LT(usual, high);
    EXPECT_LT(high, highest);
    EXPECT_NEAR(high, 120000, 10000);  // oggenc -q 7 for mono at 44.1 kHz
    EXPECT_NEAR(Pitch(analysis::ReadWav(request.Output)), 950.0, 2.0);

    request = run.TextRequest("paris paris paris\r\n", "b.opus");
    request.Sound.Speed = 60.0;
    const auto bitsPerSecond = [&](std::optional<int> bitrate) {
        request.Bitrate = bitrate;
        const render::Outcome outcome = Render(request);
        EXPECT_EQ(outcome.Status, 0) << outcome.Message;
        const analysis::Recording decoded = analysis::ReadWav(request.Output);
        EXPECT_NEAR(Pitch(decoded), 950.0, 2.0);
        return 8.0 * static_cast<double>(ReadFile(request.Output).size()) /
               (static_cast<double>(decoded.Samples.size()) / decoded.SampleRate);
    };
    const double least = bitsPerSecond(6);
    const double middle = bitsPerSecond(64);
    const double most = bitsPerSecond(256);
    EXPECT_LT(least, middle);
    EXPECT_LT(middle, most);
    EXPECT_LT(least, 12000.0);
    EXPECT_GT(most, 100000.0);
}

// Whatever goes wrong, nothing is left under the output's name, an older output stays whole
// and no temporary file stays behind.
TEST(RenderTest, FailuresLeaveNothingUnderTheOutputsName) {
    struct Case {
        const char* Name;
        const char* Input;     // in the folder; the missing one is never made
        std::string Contents;  // of the input, unless it is missing or the folder
        int SignalAfterChecks;
        rlim_t FileSizeLimit;  // 0 for none
        int Status;
        const char* Says;
    };
    const std::string longText = std::string(200, 'h') + "\r\n";
    const Case cases[] = {
        {"missing input", "missing.txt", "", -1, 0, 1, "vekmc1: cannot open '"},
        {"a folder", "folder", "", -1, 0, 1, "vekmc1: cannot read '"},
        {"an empty file", "empty.txt", "", -1, 0, 1, "vekmc1: there is no text in '"},
        {"a full disk", "long.txt", longText, -1, 256 * 1024, 1, "new.wav': File too large"},
        {"a signal", "long.txt", longText, 20, 0, 143, ""},
        // Nothing that sounds is no text either: no file of silence, or of nothing at all.
        {"a carriage return alone", "return.txt", "\r", -1, 0, 1, "vekmc1: there is no text in '"},
        {"NUL bytes", "nul.txt", std::string(3 * 65536 + 5, '\0'), -1, 0, 1,
         "vekmc1: there is no text in '"},
        {"blanks, line feeds and signs without a code", "silent.txt", " \n \n%%\r\n\t", -1, 0, 1,
         "vekmc1: there is no text in '"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TemporaryFolder folder("vekmc1_render_");
        std::filesystem::create_directory(folder / "folder");
        std::vector<std::string> names{"folder", "new.wav"};
        if (test.Input != std::string("missing.txt") && test.Input != std::string("folder")) {
            WriteFile(folder / test.Input, test.Contents);
            names.push_back(test.Input);
            std::sort(names.begin(), names.end());
        }
        WriteFile(folder / "new.wav", "an older render");
        render::Request request;
        request.Input = (folder / test.Input).string();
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
        EXPECT_EQ(folder.Names(), names);
    }
}

// A named pipe is read as cat reads it: the render waits for the writer, whenever it comes.
TEST(RenderTest, ANamedPipeIsReadOnceItsWriterComes) {
    TemporaryFolder folder("vekmc1_render_");
    const std::string pipe = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        int descriptor = -1;
        while (!done && (descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            std::this_thread::yield();  // until the render has the pipe open
        }
        if (descriptor < 0) return;
        EXPECT_EQ(::write(descriptor, "e\r\n", 3), 3);
        ::close(descriptor);
    });
    render::Request request;
    request.Input = pipe;
    request.Output = (folder / "pipe.wav").string();
    const render::Outcome outcome = Render(request);
    done = true;
    writer.join();
    ASSERT_EQ(outcome.Status, 0) << outcome.Message;
    EXPECT_EQ(analysis::DecodeMorse(analysis::FindTones(analysis::ReadWav(request.Output))), "E");
}

TEST(RenderTest, RefusesWhatTheOutputCannotBeBeforeMakingAnything) {
    struct Case {
        const char* Output;
        int Rate;
        std::optional<int> Bitrate;
        const char* Says;
        std::optional<double> Quality = {};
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
        {"out.ogg", 48000, 64, "--bitrate goes with a .mp3 or .opus output only"},
        {"out.opus", 48000, 300, "--bitrate takes 6 to 256 kbit/s for a .opus, not 300"},
        {"out.opus", 48000, 5, "--bitrate takes 6 to 256 kbit/s for a .opus, not 5"},
        {"out.mp3", 48000, {}, "--quality goes with a .ogg output only", 5.0},
        {"out.opus", 48000, {}, "--quality goes with a .ogg output only", 5.0},
        {"out.mp3", 11025, 128,
         "--bitrate takes 8, 16, 24, 32, 40, 48, 56 or 64 kbit/s for a .mp3 at 11025 Hz, not "
         "128"},
        {"out.mp3", 48000, 16,
         "--bitrate takes 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256 or 320 kbit/s "
         "for a .mp3 at 48000 Hz, not 16"},
        // Once, a rate between two of MPEG's was taken as the one below it, without a word.
        {"out.mp3", 48000, 33, "--bitrate takes 32, 40, "},
        {"out.mp3", 44100, 100, "for a .mp3 at 44100 Hz, not 100"},
        {"out.mp3", 32000, 250, "for a .mp3 at 32000 Hz, not 250"},
        {"out.mp3", 48000, 300, "for a .mp3 at 48000 Hz, not 300"},
        {"out.mp3", 22050, 150,
         "--bitrate takes 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, "
         "144 or 160 kbit/s for a .mp3 at 22050 Hz, not 150"},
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
        request.Quality = test.Quality;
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

    // A set without a code sounds nothing, and nothing is rendered.
    request.CharacterSet = "%?";
    const render::Outcome silent = Render(request);
    EXPECT_EQ(silent.Status, 1);
    EXPECT_EQ(silent.Message,
              "vekmc1: no character of the set '%?' has a Morse code, so there is nothing to "
              "render");
    EXPECT_EQ(silent.Sent, "");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"again.wav", "first.wav"}));
}

TEST(ProgressBarTest, OnATerminalOnlyAndAtMostTenTimesASecond) {
    using namespace std::chrono_literals;
    const auto start = render::ProgressBar::Clock::time_point{};
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "a terminal" : "a file");
        std::FILE* stream = std::tmpfile();
        int columns = 80;
        {
            render::ProgressBar bar(stream, start, terminal, [&] { return columns; });
            bar.Update(0.1, 60, start + 300ms);  // too early: a short render shows nothing
            bar.Update(0.25, 60, start + 1000ms);
            bar.Update(0.3, 60, start + 1050ms);  // within a tenth of a second
            bar.Update(0.5, 60, start + 2000ms);
            columns = 40;  // narrowed: the padding does not reach the last column either
            bar.Update(0.75, 60, start + 3000ms);
        }
        std::rewind(stream);
        std::string written(4096, '\0');
        written.resize(std::fread(written.data(), 1, written.size(), stream));
        std::fclose(stream);
        if (!terminal) {
            EXPECT_EQ(written, "");
            continue;
        }
        const std::string first = render::ProgressBar::Line(0.25, 60, 1.0, 80);
        const std::string second = render::ProgressBar::Line(0.5, 60, 2.0, 80);
        const std::string third = render::ProgressBar::Line(0.75, 60, 3.0, 40);
        EXPECT_EQ(first,
                  "Rendering [#######-----------------------]  25%  0:01 elapsed, 0:03 left");
        EXPECT_EQ(third.size(), 39u);
        EXPECT_EQ(written, "\r" + first + "\r" + second + "\r" + third + "\r" +
                               std::string(third.size(), ' ') + "\r");
    }
}

// Once, below about 66 columns each drawing wrapped onto a new line. The line now leaves the
// last column free: the bar gets shorter, then the times go, the least telling first.
TEST(ProgressBarTest, TheLineFitsTheTerminalsWidth) {
    struct Case {
        int Columns;
        std::optional<double> Done;
        const char* Line;
    };
    const Case cases[] = {
        {60, 0.25, "Rendering [####-------------]  25%  0:01 elapsed, 0:03 left"},
        {53, 0.25, "Rendering [##--------]  25%  0:01 elapsed, 0:03 left"},
        {52, 0.25, "Rendering [#####------------------]  25%  0:03 left"},
        {40, 0.25, "Rendering [##---------]  25%  0:03 left"},
        {25, 0.25, "[####-------------]  25%"},
        {5, 0.25, " 25%"},
        {1, 0.25, ""},
        {30, std::nullopt, "Rendering: 1:02:03 of sound"},
        {12, std::nullopt, "1:02:03 of"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Columns);
        const std::string line = render::ProgressBar::Line(test.Done, 3723, 1.0, test.Columns);
        EXPECT_EQ(line, test.Line);
        EXPECT_LT(line.size(), static_cast<std::size_t>(test.Columns));
    }
    EXPECT_EQ(render::ProgressBar::Line(std::nullopt, 3723, 4.0, 80),
              "Rendering: 1:02:03 of sound, 0:04 elapsed");
}

}  // namespace
