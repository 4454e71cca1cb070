#include "program/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "console/code_page.h"
#include "console/printable.h"
#include "console/setup_error.h"
#include "practice/koch.h"

namespace program {

namespace {

// The actions an option goes with, as bits of a mask.
constexpr unsigned Bit(Action action) { return 1u << static_cast<unsigned>(action); }
constexpr unsigned Rendering = Bit(Action::Render) | Bit(Action::RenderRandom);
constexpr unsigned Sounding = Bit(Action::Trainer) | Bit(Action::Practice) | Rendering;
constexpr unsigned Grouping = Bit(Action::Practice) | Rendering;
constexpr unsigned Seeded = Bit(Action::Practice) | Bit(Action::RenderRandom);
constexpr unsigned Practising = Bit(Action::Practice);
constexpr unsigned TextRendering = Bit(Action::Render);

enum class Name {
    Help,
    Version,
    Practice,
    Progress,
    Render,
    RenderRandom,
    Lesson,
    Set,
    GroupSize,
    Groups,
    Spacing,
    GroupSpacing,
    Seed,
    Pitch,
    Volume,
    Speed,
    Output,
    Rate,
    Bitrate,
    Quality,
    Chapters,
    Split,
    Jobs,
};

struct OptionEntry {
    std::string_view Word;
    Name Id;
    bool TakesValue;
    unsigned GoesWith;  // 0: an action of its own
};

constexpr std::array<OptionEntry, 24> OptionEntries = {{
    {"--help", Name::Help, false, 0},
    {"--version", Name::Version, false, 0},
    {"--practice", Name::Practice, false, 0},
    {"--progress", Name::Progress, false, 0},
    {"--render", Name::Render, true, 0},
    {"--render-random", Name::RenderRandom, true, 0},
    {"--lesson", Name::Lesson, true, Practising},
    {"--set", Name::Set, true, Practising},
    {"--group-size", Name::GroupSize, true, Practising},
    {"--groups", Name::Groups, true, Practising},
    {"--spacing", Name::Spacing, true, Grouping},
    {"--group-spacing", Name::GroupSpacing, true, Grouping},
    {"--seed", Name::Seed, true, Seeded},
    {"--pitch", Name::Pitch, true, Sounding},
    {"--volume", Name::Volume, true, Sounding},
    {"--speed", Name::Speed, true, Sounding},
    {"--output", Name::Output, true, Rendering},
    {"-o", Name::Output, true, Rendering},
    {"--rate", Name::Rate, true, Rendering},
    {"--bitrate", Name::Bitrate, true, Rendering},
    {"--quality", Name::Quality, true, Rendering},
    {"--chapters", Name::Chapters, false, TextRendering},
    {"--split", Name::Split, true, TextRendering},
    {"--jobs", Name::Jobs, true, TextRendering},
}};

[[noreturn]] void Refuse(const std::string& message) {
    throw console::SetupError{"vekmc1: " + message + " (see vekmc1 --help)"};
}

// A lower-case word that starts with "--": an option, known or not.
bool IsOptionWord(std::string_view word) {
    if (word.size() < 3 || !word.starts_with("--")) return false;
    const std::string_view name = word.substr(2, word.find('=') - 2);
    return !name.empty() && name.front() >= 'a' && name.front() <= 'z' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
           });
}

const OptionEntry* Find(std::string_view word) {
    for (const OptionEntry& entry : OptionEntries) {
        if (entry.Word == word) return &entry;
    }
    return nullptr;
}

std::string Quoted(std::string_view text) { return "'" + console::Printable(text) + "'"; }

long long WholeNumber(std::string_view word, std::string_view value, long long lowest,
                      long long highest, std::string_view unit) {
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size() || number < lowest ||
        number > highest) {
        Refuse(std::string(word) + " takes a whole number from " + std::to_string(lowest) + " to " +
               std::to_string(highest) + std::string(unit) + ", not " + Quoted(value));
    }
    return number;
}

double Speed(std::string_view word, std::string_view value) {
    constexpr double Slowest = 5.0, Fastest = 100.0;
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(number) ||
        number < Slowest || number > Fastest) {
        Refuse(std::string(word) + " takes words per minute from 5 to 100, not " + Quoted(value));
    }
    return number;
}

double Quality(std::string_view word, std::string_view value) {
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(number) ||
        number < 0.0 || number > 10.0) {
        Refuse(std::string(word) + " takes a quality from 0 to 10, not " + Quoted(value));
    }
    return number;
}

void Take(Options& options, const OptionEntry& entry, std::string_view value) {
    const std::string_view word = entry.Word;
    switch (entry.Id) {
    case Name::Help: options.What = Action::Help; break;
    case Name::Version: options.What = Action::Version; break;
    case Name::Practice: options.What = Action::Practice; break;
    case Name::Progress: options.What = Action::Progress; break;
    case Name::Render:
        if (value.empty())
            Refuse("--render takes the name of a text file, or - for standard input");
        options.What = Action::Render;
        options.Input = value;
        break;
    case Name::RenderRandom:
        options.What = Action::RenderRandom;
        options.Count = WholeNumber(word, value, 1, 10'000'000, " characters");
        break;
    case Name::Lesson:
        options.Lesson = static_cast<int>(WholeNumber(word, value, 1, 35, ""));
        break;
    case Name::Set:
        options.Set = practice::PracticeSet(value);
        if (options.Set->empty()) {
            Refuse(
                "--set takes the characters to practise, letters A to Z and figures 0 to 9, "
                "not " +
                Quoted(value));
        }
        break;
    case Name::GroupSize:
        options.GroupSize = static_cast<int>(WholeNumber(word, value, 1, 30, " characters"));
        break;
    case Name::Groups:
        options.Groups = static_cast<int>(WholeNumber(word, value, 1, 10'000, ""));
        break;
    case Name::Spacing:
        options.Spacing = static_cast<int>(WholeNumber(word, value, 1, 5, ""));
        break;
    case Name::GroupSpacing:
        options.GroupSpacing = static_cast<int>(WholeNumber(word, value, 1, 5, ""));
        break;
    case Name::Seed:
        options.Seed = static_cast<std::uint32_t>(WholeNumber(word, value, 0, 4'294'967'295LL, ""));
        break;
    case Name::Pitch:
        options.Sound.Pitch = static_cast<int>(WholeNumber(word, value, 200, 2000, " Hz"));
        break;
    case Name::Volume:
        options.Sound.Volume = static_cast<int>(WholeNumber(word, value, 1, 100, " percent"));
        break;
    case Name::Speed: options.Sound.Speed = Speed(word, value); break;
    case Name::Output:
        if (value.empty()) Refuse(std::string(word) + " takes the name of the file to write");
        options.Output = value;
        break;
    case Name::Rate:
        options.Rate = static_cast<int>(WholeNumber(word, value, 8000, 192000, " Hz"));
        break;
    case Name::Bitrate:
        options.Bitrate = static_cast<int>(WholeNumber(word, value, 6, 320, " kbit/s"));
        break;
    case Name::Quality: options.Quality = Quality(word, value); break;
    case Name::Chapters: options.Chapters = true; break;
    case Name::Split:
        options.SplitMinutes = static_cast<int>(WholeNumber(word, value, 1, 1440, " minutes"));
        break;
    case Name::Jobs: options.Jobs = static_cast<int>(WholeNumber(word, value, 1, 1024, "")); break;
    }
}

struct Given {
    const OptionEntry* Option;
    std::string Value;
};

std::string_view ActionsFor(unsigned mask) {
    if (mask == Practising) return "--practice";
    if (mask == TextRendering) return "--render";
    if (mask == Rendering) return "--render or --render-random";
    if (mask == Grouping) return "--practice, --render or --render-random";
    if (mask == Seeded) return "--practice or --render-random";
    return "the trainer, --practice, --render or --render-random";
}

// Every option given must go with the action asked for.
void CheckFits(const Options& options, const std::vector<Given>& given) {
    for (const Given& each : given) {
        const unsigned goesWith = each.Option->GoesWith;
        if (goesWith == 0 || (goesWith & Bit(options.What)) != 0) continue;
        Refuse(std::string(each.Option->Word) + " goes with " + std::string(ActionsFor(goesWith)));
    }
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv) {
    std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
    // "-o" is an option only beside a render, so that a character set "-o" keeps its meaning.
    const bool rendering = std::any_of(words.begin(), words.end(), [](std::string_view word) {
        return word == "--render" || word == "--render-random" || word.starts_with("--render=") ||
               word.starts_with("--render-random=");
    });
    Options options;
    std::vector<Given> given;
    std::vector<std::string_view> setWords;
    int actions = 0;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string_view word = words[index];
        if (!IsOptionWord(word) && !(rendering && word == "-o")) {
            setWords.push_back(word);
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const OptionEntry* entry = Find(name);
        if (entry == nullptr) Refuse("there is no option " + Quoted(name));
        std::string value;
        if (equals != std::string_view::npos) {
            if (!entry->TakesValue) Refuse(std::string(name) + " takes no value");
            value = word.substr(equals + 1);
        } else if (entry->TakesValue) {
            if (index + 1 >= words.size()) Refuse(std::string(name) + " needs a value");
            value = words[++index];
        }
        if (entry->GoesWith == 0 && entry->Id != Name::Help && entry->Id != Name::Version)
            ++actions;
        given.push_back({entry, value});
    }
    for (const Given& each : given) Take(options, *each.Option, each.Value);
    // --help and --version answer whatever else was given.
    for (const Name answer : {Name::Help, Name::Version}) {
        for (const Given& each : given) {
            if (each.Option->Id != answer) continue;
            Options only;
            only.What = answer == Name::Help ? Action::Help : Action::Version;
            return only;
        }
    }
    if (actions > 1)
        Refuse("only one of --practice, --progress, --render and --render-random at a time");
    CheckFits(options, given);
    if (options.Lesson && options.Set)
        Refuse("--practice takes --lesson N or --set CHARS, not both");
    if (options.What == Action::Render || options.What == Action::RenderRandom) {
        if (options.Output.empty()) Refuse("a render needs -o OUTPUT, the file to write");
    }
    const bool takesSet = options.What == Action::Trainer || options.What == Action::RenderRandom;
    if (!setWords.empty() && !takesSet) {
        Refuse("a character set goes only with the trainer or --render-random, not " +
               Quoted(setWords.front()));
    }
    // The set comes in the user's encoding; taken into the code page as typed keys are, a
    // character means the same on the command line as in the set editor.
    for (std::size_t index = 0; index < setWords.size(); ++index) {
        if (index > 0) options.CommandLine += ' ';
        options.CommandLine += console::CodePageText(setWords[index]);
    }
    return options;
}

std::string_view HelpText() {
    return "Usage: vekmc1 [SOUND-OPTIONS] [CHARACTER-SET]\n"
           "       vekmc1 --practice [--lesson N | --set CHARS] [PRACTICE-OPTIONS] "
           "[SOUND-OPTIONS]\n"
           "       vekmc1 --progress\n"
           "       vekmc1 --render FILE -o OUTPUT [RENDER-OPTIONS] [SOUND-OPTIONS]\n"
           "       vekmc1 --render-random COUNT -o OUTPUT [RENDER-OPTIONS] [SOUND-OPTIONS] "
           "[CHARACTER-SET]\n"
           "       vekmc1 --help | --version\n"
           "\n"
           "A full-screen Morse code trainer. CHARACTER-SET (up to 36 characters, upper-cased)\n"
           "is the set that random character groups are drawn from; without it the letters\n"
           "A to Z and the figures are used. The set editor writes it to start.bat.\n"
           "\n"
           "Keys: F9 returns to the main menu from anywhere, F10 ends the program.\n"
           "\n"
           "Copy practice (--practice): groups of random characters are sent, you type what\n"
           "you heard, and each answer is scored; the Koch lessons are climbed as you pass.\n"
           "  --lesson N         lesson 1 to 35 (default: the lesson reached so far)\n"
           "  --set CHARS        practise these letters and figures instead of a lesson\n"
           "  --group-size N     characters in a group, 1 to 30 (default 5)\n"
           "  --groups N         groups in the session, 1 to 10000 (default 20)\n"
           "  --spacing N        character spacing level 1 to 5 (default 2)\n"
           "  --group-spacing N  group spacing level 1 to 5 (default 3)\n"
           "  --seed N           the same number gives the same groups again\n"
           "Type each group as you hear it; Enter, or the group's last character, ends the\n"
           "answer. F9 ends the session early with its results; F10 quits.\n"
           "--progress prints the lesson reached, a chart of your recent sessions and the\n"
           "accuracy of each character, from the progress file.\n"
           "\n"
           "Rendering practice audio, as fast as the machine allows:\n"
           "  --render FILE            the file as the file reader plays it (- is standard input)\n"
           "  --render-random COUNT    COUNT random characters in groups of five\n"
           "  -o, --output OUTPUT      .wav, .flac, .ogg, .opus or .mp3\n"
           "  --rate HZ                sample rate (default 48000)\n"
           "  --bitrate KBPS           .mp3: a constant MPEG bit rate, 8 to 320 kbit/s;\n"
           "                           .opus: the rate aimed at, 6 to 256 kbit/s\n"
           "  --quality Q              .ogg: the Vorbis quality, 0 to 10 (default 4)\n"
           "  --chapters               --render: a file for each chapter, OUTPUT-001 and on,\n"
           "                           a chapter at each heading after a blank line\n"
           "  --split MINUTES          --render: a new file after MINUTES of sound, 1 to 1440\n"
           "  --jobs N                 files rendered at once (default: one for each core)\n"
           "  --spacing N, --group-spacing N, --seed N as above; without a level, the gaps\n"
           "                           are one second each, as when the program starts\n"
           "\n"
           "Sound options, for every screen and for rendering:\n"
           "  --pitch HZ         the tone, 200 to 2000 Hz (default 950)\n"
           "  --volume PERCENT   1 to 100 (default 100)\n"
           "  --speed WPM        character speed, 5 to 100 words per minute (default 21.84,\n"
           "                     one clock tick to a dot)\n"
           "\n"
           "Environment:\n"
           "  VEKMC1_AUDIO    auto (default), none, or wav:PATH to also record the sound\n"
           "  VEKMC1_CONTACT  the contact address shown in the about box\n"
           "  VEKMC1_STATE    the folder of the progress file (default $XDG_STATE_HOME/vekmc1)\n";
}

std::string_view VersionText() { return "vekmc1 " VEKMC1_VERSION "\n"; }

}  // namespace program
