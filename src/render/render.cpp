#include "render/render.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <span>
#include <utility>

#include "console/code_page.h"
#include "console/console.h"
#include "console/printable.h"
#include "console/program_error.h"
#include "console/random.h"
#include "console/setup_error.h"
#include "console/signals.h"
#include "console/text_file.h"
#include "render/mode_sound.h"
#include "render/output_file.h"
#include "render/progress_bar.h"
#include "render/render_device.h"
#include "render/render_parts.h"
#include "shell/settings.h"
#include "sound_outputs/sound_file_writer.h"

namespace render {

namespace {

using console::Printable;

[[noreturn]] void Refuse(const std::string& message) {
    throw console::SetupError{"vekmc1: " + message};
}

std::string Quoted(const std::string& text) { return "'" + Printable(text) + "'"; }

std::string NumberList(std::span<const int> numbers) {
    std::string list;
    for (std::size_t index = 0; index < numbers.size(); ++index) {
        if (index > 0) list += index + 1 == numbers.size() ? " or " : ", ";
        list += std::to_string(numbers[index]);
    }
    return list;
}

void CheckBitrate(audio::SoundFormat format, int rate, int bitrate) {
    if (format == audio::SoundFormat::Opus) {
        if (bitrate < audio::LowestOpusBitrate || bitrate > audio::HighestOpusBitrate) {
            Refuse("--bitrate takes " + std::to_string(audio::LowestOpusBitrate) + " to " +
                   std::to_string(audio::HighestOpusBitrate) + " kbit/s for a .opus, not " +
                   std::to_string(bitrate));
        }
        return;
    }
    if (format != audio::SoundFormat::Mp3) {
        Refuse("--bitrate goes with a .mp3 or .opus output only; --quality sets a .ogg");
    }
    const std::span<const int> bitrates = audio::Mp3BitratesAt(rate);
    if (std::find(bitrates.begin(), bitrates.end(), bitrate) == bitrates.end()) {
        Refuse("--bitrate takes " + NumberList(bitrates) + " kbit/s for a .mp3 at " +
               std::to_string(rate) + " Hz, not " + std::to_string(bitrate));
    }
}

}  // namespace

IgnoredSignal::IgnoredSignal(int signal) : m_signal(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(m_signal, &ignore, &m_old);
}

IgnoredSignal::~IgnoredSignal() { ::sigaction(m_signal, &m_old, nullptr); }

namespace {
std::function<void()>* g_draw = nullptr;
}  // namespace

ProgressAtSteps::ProgressAtSteps(std::function<void()> draw) : m_draw(std::move(draw)) {
    g_draw = &m_draw;
    console::SetStepHook(&Draw);
}

ProgressAtSteps::~ProgressAtSteps() {
    console::SetStepHook(nullptr);
    g_draw = nullptr;
}

void ProgressAtSteps::Draw() { (*g_draw)(); }

void UseSpacing(const Request& request) {
    if (request.Spacing) shell::SetCharacterSpacing(*request.Spacing);
    if (request.GroupSpacing) shell::SetGroupSpacing(*request.GroupSpacing);
}

Outcome NoText(const std::string& shownName) {
    return {1, "vekmc1: there is no text in " + Quoted(shownName) + " to render", {}, true};
}

console::TextFile OpenInput(const Request& request) {
    const console::TextReading reading{.AwaitWriter = true,
                                       .Utf8 = request.Sound.Timing == console::Timing::Program};
    return request.Input == "-" ? console::TextFile::StandardInput(reading)
                                : console::TextFile(request.Input, reading);
}

std::string ShownInputName(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

std::string PieceName(const std::string& output, int number) {
    const std::size_t ending = audio::EndingOf(*audio::FormatOfName(output)).size();
    char digits[16];
    std::snprintf(digits, sizeof digits, "-%03d", number);
    return output.substr(0, output.size() - ending) + digits +
           output.substr(output.size() - ending);
}

void CheckOutput(const Request& request) {
    const std::optional<audio::SoundFormat> format = audio::FormatOfName(request.Output);
    if (!format) {
        Refuse("the output's name must end in " + std::string(audio::FormatEndings()) + ", not " +
               Quoted(request.Output));
    }
    const std::string ending(audio::EndingOf(*format));
    const std::span<const int> rates = audio::RatesOf(*format);
    if (!rates.empty() &&
        std::find(rates.begin(), rates.end(), request.Sound.Rate) == rates.end()) {
        Refuse("a " + ending + " file takes a rate of " + NumberList(rates) + " Hz, not " +
               std::to_string(request.Sound.Rate));
    }
    if (request.Bitrate) CheckBitrate(*format, request.Sound.Rate, *request.Bitrate);
    if (request.Quality && *format != audio::SoundFormat::Ogg) {
        Refuse("--quality goes with a .ogg output only; --bitrate sets a .mp3 or .opus");
    }
    if (!request.Input.empty() && request.Input != "-" && SameFile(request.Input, request.Output)) {
        Refuse("the output " + Quoted(request.Output) + " is the input file itself");
    }
    const bool cut = request.Chapters || request.SplitMinutes;
    if (cut && request.Input.empty()) Refuse("--chapters and --split go with --render only");
    if (request.Jobs && !cut) Refuse("--jobs goes with --chapters or --split");
}

Outcome Render(const Request& request, const std::function<int()>& pendingSignal) {
    CheckOutput(request);
    if (request.Chapters || request.SplitMinutes) return RenderBook(request, pendingSignal);
    return RenderOne(request, request.Output, Progress::Shown, pendingSignal);
}

Outcome RenderOne(const Request& request, const std::string& outputName, Progress progress,
                  const std::function<int()>& pendingSignal,
                  std::atomic<std::int64_t>* framesShared) {
    const audio::SoundFileShape shape{*audio::FormatOfName(outputName), request.Sound.Rate,
                                      request.Bitrate, request.Quality};
    const IgnoredSignal fileSizeLimit(SIGXFSZ);
    // In this order, so that the writer is done with the file before the file goes.
    std::optional<OutputFile> output;
    std::optional<audio::SoundFileWriter> writer;
    ProgressBar bar = progress == Progress::Shown
                          ? ProgressBar(stderr)
                          : ProgressBar(stderr, ProgressBar::Clock::now(), false, [] { return 0; });
    std::function<std::optional<double>()> partDone = [] { return std::nullopt; };
    std::int64_t framesWritten = 0;
    const auto drawBar = [&] {
        bar.Update(partDone(), static_cast<double>(framesWritten) / request.Sound.Rate);
        if (framesShared != nullptr) framesShared->store(framesWritten, std::memory_order_relaxed);
    };
    const auto take = [&](std::span<const float> samples) {
        if (!writer->Write(samples)) console::Fail(console::DeviceIoError, writer->Failure());
        framesWritten += static_cast<std::int64_t>(samples.size());
        drawBar();
    };
    RenderDevice device(request.Sound, take, pendingSignal);
    const console::Session session(device);
    const ProgressAtSteps barAtSteps(drawBar);

    const auto openOutput = [&] {
        output.emplace(outputName);
        writer.emplace(output->Descriptor(), outputName, shape);
        if (!writer->Failure().empty()) console::Fail(console::DeviceIoError, writer->Failure());
    };
    try {
        UseSpacing(request);
        std::string sent;
        if (!request.Input.empty()) {
            console::TextFile file = OpenInput(request);
            const std::string shownName = ShownInputName(request.Input);
            if (!file.DataLeft()) return NoText(shownName);
            partDone = [&]() -> std::optional<double> {
                if (!file.Size() || *file.Size() == 0) return std::nullopt;
                return static_cast<double>(file.BytesTaken()) / static_cast<double>(*file.Size());
            };
            openOutput();
            SoundText(file);
            device.Finish();
            if (!device.Sounded()) return NoText(shownName);
        } else {
            console::Random random;
            if (request.Seed) {
                random.SeedWith(*request.Seed);
            } else {
                random.Seed(console::SecondsSinceMidnight());
            }
            RandomGroups groups(request.Count, request.CharacterSet, random);
            partDone = [&]() -> std::optional<double> { return groups.PartDone(); };
            openOutput();
            sent = groups.Sound();
            device.Finish();
            if (!device.Sounded()) {
                return {1,
                        "vekmc1: no character of the set " + Quoted(request.CharacterSet) +
                            " has a Morse code, so there is nothing to render",
                        {}};
            }
        }
        partDone = [] { return std::nullopt; };
        if (!writer->Finish()) console::Fail(console::DeviceIoError, writer->Failure());
        console::ThrowIfSignalled(device);
        output->PutInPlace();
        return {0, {}, console::UserText(sent)};
    } catch (const console::ProgramError& error) {
        return {1, "vekmc1: " + error.Cause, {}};
    } catch (const console::Interrupted& interrupted) {
        return {128 + interrupted.Signal, {}, {}};
    }
}

}  // namespace render
