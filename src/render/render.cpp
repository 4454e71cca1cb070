#include "render/render.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <span>
#include <utility>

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
#include "shell/settings.h"
#include "sound_outputs/sound_file_writer.h"

namespace render {

namespace {

using console::Printable;

[[noreturn]] void Refuse(const std::string& message) {
    throw console::SetupError{"vekmc1: " + message};
}

std::string Quoted(const std::string& text) { return "'" + Printable(text) + "'"; }

std::string RateList(std::span<const int> rates) {
    std::string list;
    for (std::size_t index = 0; index < rates.size(); ++index) {
        if (index > 0) list += index + 1 == rates.size() ? " or " : ", ";
        list += std::to_string(rates[index]);
    }
    return list;
}

// At a limit on file sizes the system would end the program with SIGXFSZ and leave the
// temporary file behind; ignored, the write fails instead, and the render ends cleanly.
class IgnoredSignal {
public:
    explicit IgnoredSignal(int signal) : m_signal(signal) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(m_signal, &ignore, &m_old);
    }
    ~IgnoredSignal() { ::sigaction(m_signal, &m_old, nullptr); }
    IgnoredSignal(const IgnoredSignal&) = delete;
    IgnoredSignal& operator=(const IgnoredSignal&) = delete;

private:
    int m_signal;
    struct sigaction m_old {};
};

// Without a level the gaps keep the values the program starts with, one second each.
void UseSpacing(const Request& request) {
    if (request.Spacing) shell::SetCharacterSpacing(*request.Spacing);
    if (request.GroupSpacing) shell::SetGroupSpacing(*request.GroupSpacing);
}

console::TextFile OpenInput(const std::string& name) {
    return name == "-" ? console::TextFile::StandardInput() : console::TextFile(name);
}

}  // namespace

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
        Refuse("a " + ending + " file takes a rate of " + RateList(rates) + " Hz, not " +
               std::to_string(request.Sound.Rate));
    }
    if (request.Bitrate) {
        if (*format != audio::SoundFormat::Mp3) Refuse("--bitrate goes with a .mp3 output only");
        const audio::BitrateRange range = audio::Mp3BitratesAt(request.Sound.Rate);
        if (*request.Bitrate < range.Lowest || *request.Bitrate > range.Highest) {
            Refuse("--bitrate takes " + std::to_string(range.Lowest) + " to " +
                   std::to_string(range.Highest) + " kbit/s for a .mp3 at " +
                   std::to_string(request.Sound.Rate) + " Hz, not " +
                   std::to_string(*request.Bitrate));
        }
    }
    if (!request.Input.empty() && request.Input != "-" && SameFile(request.Input, request.Output)) {
        Refuse("the output " + Quoted(request.Output) + " is the input file itself");
    }
}

Outcome Render(const Request& request, const std::function<int()>& pendingSignal) {
    CheckOutput(request);
    const audio::SoundFileShape shape{*audio::FormatOfName(request.Output), request.Sound.Rate,
                                      request.Bitrate};
    const IgnoredSignal fileSizeLimit(SIGXFSZ);
    // In this order, so that the writer is done with the file before the file goes.
    std::optional<OutputFile> output;
    std::optional<audio::SoundFileWriter> writer;
    ProgressBar bar(stderr);
    std::function<std::optional<double>()> partDone = [] { return std::nullopt; };
    std::int64_t framesWritten = 0;
    const auto take = [&](std::span<const float> samples) {
        if (!writer->Write(samples)) console::Fail(console::DeviceIoError, writer->Failure());
        framesWritten += static_cast<std::int64_t>(samples.size());
        bar.Update(partDone(), static_cast<double>(framesWritten) / request.Sound.Rate);
    };
    RenderDevice device(request.Sound, take, pendingSignal);
    const console::Session session(device);

    const auto openOutput = [&] {
        output.emplace(request.Output);
        writer.emplace(output->Descriptor(), request.Output, shape);
        if (!writer->Failure().empty()) console::Fail(console::DeviceIoError, writer->Failure());
    };
    try {
        UseSpacing(request);
        std::string sent;
        if (!request.Input.empty()) {
            console::TextFile file = OpenInput(request.Input);
            const std::string shownName = request.Input == "-" ? "standard input" : request.Input;
            if (!file.DataLeft()) {
                return {1, "vekmc1: there is no text in " + Quoted(shownName) + " to render", {}};
            }
            partDone = [&]() -> std::optional<double> {
                if (!file.Size() || *file.Size() == 0) return std::nullopt;
                return static_cast<double>(file.BytesTaken()) / static_cast<double>(*file.Size());
            };
            openOutput();
            SoundText(file);
            device.Finish();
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
        }
        partDone = [] { return std::nullopt; };
        if (!writer->Finish()) console::Fail(console::DeviceIoError, writer->Failure());
        console::ThrowIfSignalled(device);
        output->PutInPlace();
        return {0, {}, std::move(sent)};
    } catch (const console::ProgramError& error) {
        return {1, "vekmc1: " + error.Cause, {}};
    } catch (const console::Interrupted& interrupted) {
        return {128 + interrupted.Signal, {}, {}};
    }
}

}  // namespace render
