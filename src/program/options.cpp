#include "program/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "console/code_page.h"
#include "console/printable.h"
#include "console/setup_error.h"
#include "console/sound_settings.h"
#include "drills/instant.h"
#include "drills/race.h"
#include "practice/koch.h"
#include "practice/session.h"
#include "program/settings_file.h"
#include "render/render.h"

namespace program {

namespace {

// The actions an option goes with, as bits of a mask.
constexpr unsigned Bit(Action action) { return 1u << static_cast<unsigned>(action); }
constexpr unsigned Rendering = Bit(Action::Render) | Bit(Action::RenderRandom);
constexpr unsigned Drilling = Bit(Action::Race) | Bit(Action::Instant);
constexpr unsigned Sounding = Bit(Action::Trainer) | Bit(Action::Practice) | Drilling | Rendering;
constexpr unsigned Grouping = Bit(Action::Practice) | Rendering;
constexpr unsigned Seeded = Bit(Action::Practice) | Drilling | Bit(Action::RenderRandom);
constexpr unsigned Practising = Bit(Action::Practice);
constexpr unsigned TextRendering = Bit(Action::Render);
constexpr unsigned OfCharacters = Bit(Action::Practice) | Bit(Action::Instant);
// The drills send at their own speeds, one that moves or single characters with no gap
// between them to stretch, so they take either timing but no Farnsworth spacing.
constexpr unsigned Spaced = Sounding & ~Drilling;

enum class Name {
    Help,
    Version,
    Practice,
    Progress,
    Render,
    RenderRandom,
    Race,
    Instant,
    Lesson,
    Set,
    GroupSize,
    Groups,
    Spacing,
    GroupSpacing,
    Seed,
    Words,
    Calls,
    Qso,
    Text,
    Pitch,
    Volume,
    Speed,
    Timing,
    Farnsworth,
    Output,
    Rate,
    Bitrate,
    SaveSettings,
    Quality,
    Chapters,
    Split,
    Jobs,
};

// The numbers an option takes, from the lowest to the highest, and the unit its refusal names.
struct Range {
    long long Lowest = 0;
    long long Highest = 0;
    std::string_view Unit;
};

struct OptionEntry {
    std::string_view Word;
    Name Id;
    bool TakesValue;
    unsigned GoesWith;  // 0: an action of its own
    Range Values{};     // for an option that takes a number
};

constexpr std::array<OptionEntry, 33> OptionEntries = {{
    {"--help", Name::Help, false, 0},
    {"--version", Name::Version, false, 0},
    {"--practice", Name::Practice, false, 0},
    {"--progress", Name::Progress, false, 0},
    {"--render", Name::Render, true, 0},
    {"--render-random", Name::RenderRandom, true, 0, {1, 10'000'000, " characters"}},
    {"--race", Name::Race, false, 0},
    {"--instant", Name::Instant, false, 0},
    {"--lesson",
     Name::Lesson,
     true,
     OfCharacters,
     {practice::FirstLesson, practice::LastLesson, ""}},
    {"--set", Name::Set, true, OfCharacters},
    {"--group-size", Name::GroupSize, true, Practising, {1, 30, " characters"}},
    {"--groups", Name::Groups, true, Practising, {1, 10'000, ""}},
    {"--spacing", Name::Spacing, true, Grouping, {1, 5, ""}},
    {"--group-spacing", Name::GroupSpacing, true, Grouping, {1, 5, ""}},
    {"--seed", Name::Seed, true, Seeded, {0, 4'294'967'295LL, ""}},
    {"--words", Name::Words, false, Practising | Bit(Action::Race)},
    {"--calls", Name::Calls, false, Practising},
    {"--qso", Name::Qso, false, Practising},
    {"--text", Name::Text, true, Practising},
    {"--pitch", Name::Pitch, true, Sounding, {200, 2000, " Hz"}},
    {"--volume", Name::Volume, true, Sounding, {1, 100, " percent"}},
    {"--speed", Name::Speed, true, Sounding, {5, 100, " words per minute"}},  // not only whole
    {"--timing", Name::Timing, true, Sounding},
    {"--farnsworth", Name::Farnsworth, true, Spaced, {5, 100, " words per minute"}},
    {"--output", Name::Output, true, Rendering},
    {"-o", Name::Output, true, Rendering},
    {"--rate", Name::Rate, true, Rendering, {8000, 192000, " Hz"}},
    {"--bitrate", Name::Bitrate, true, Rendering, {6, 320, " kbit/s"}},
    {"--quality", Name::Quality, true, Rendering, {0, 10, " a quality"}},  // not only whole
    {"--chapters", Name::Chapters, false, TextRendering},
    {"--split", Name::Split, true, TextRendering, {1, 1440, " minutes"}},
    {"--jobs", Name::Jobs, true, TextRendering, {1, 1024, ""}},
    {"--save-settings", Name::SaveSettings, false, Sounding},
}};

// What a refusal says, before it is told where it comes from: the command line or a line of
// the settings file.
struct Refusal {
    std::string Text;
};

[[noreturn]] void Refuse(const std::string& message) { throw Refusal{message}; }

// Every long option of a run can be a setting, but those that name one run's own file or
// save the settings themselves.
bool IsSetting(const OptionEntry& entry) {
    return entry.GoesWith != 0 && entry.Word.starts_with("--") && entry.Id != Name::Output &&
           entry.Id != Name::SaveSettings;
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

std::string SetRefusal(std::string_view given) {
    return "--set takes the characters to practise: letters A to Z, figures 0 to 9, the marks "
           ". = , / ? and the prosigns' keys + ( <, not " +
           Quoted(given);
}

const OptionEntry& EntryOf(Name id) {
    return *std::find_if(OptionEntries.begin(), OptionEntries.end(),
                         [id](const OptionEntry& entry) { return entry.Id == id; });
}

// "1 to 35", as the refusals and the help say it.
std::string RangeText(const Range& range) {
    return std::to_string(range.Lowest) + " to " + std::to_string(range.Highest);
}

std::string RangeText(Name id) { return RangeText(EntryOf(id).Values); }

long long WholeNumber(const OptionEntry& entry, std::string_view value) {
    const Range& range = entry.Values;
    long long number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size() || number < range.Lowest ||
        number > range.Highest) {
        Refuse(std::string(entry.Word) + " takes a whole number from " + RangeText(range) +
               std::string(range.Unit) + ", not " + Quoted(value));
    }
    return number;
}

double Speed(const OptionEntry& entry, std::string_view value) {
    const Range& range = entry.Values;
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc{} || end != value.data() + value.size() || !std::isfinite(number) ||
        number < static_cast<double>(range.Lowest) || number > static_cast<double>(range.Highest)) {
        Refuse(std::string(entry.Word) + " takes" + std::string(range.Unit) + " from " +
               RangeText(range) + ", not " + Quoted(value));
    }
    return number;
}

console::Timing TimingNamed(std::string_view value) {
    if (value == "standard") return console::Timing::Standard;
    if (value == "program") return console::Timing::Program;
    Refuse("--timing takes standard or program, not " + Quoted(value));
}

// 20, or 21.84: a speed as the user would write it.
std::string SpeedText(double wordsPerMinute) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", wordsPerMinute);
    return text;
}

int SmallNumber(const OptionEntry& entry, std::string_view value) {
    return static_cast<int>(WholeNumber(entry, value));
}

// The character of the user's encoding that starts at the byte: the byte and the continuation
// bytes of UTF-8 after it.
std::string_view CharacterAt(std::string_view text, std::size_t index) {
    std::size_t end = index + 1;
    if (static_cast<unsigned char>(text[index]) >= 0xC0) {
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(index, end - index);
}

// A set is practised as given: a character that does not sound would be dropped without a
// word, so it is refused. Blanks may part the characters.
void RefuseSilentCharacters(std::string_view set) {
    for (std::size_t index = 0; index < set.size(); ++index) {
        const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(set[index])));
        if (set[index] == ' ' || practice::IsPracticeCharacter(upper)) continue;
        Refuse(SetRefusal(CharacterAt(set, index)));
    }
}

void Take(Options& options, const OptionEntry& entry, std::string_view value) {
    switch (entry.Id) {
    case Name::Help: options.What = Action::Help; break;
    case Name::Version: options.What = Action::Version; break;
    case Name::Practice: options.What = Action::Practice; break;
    case Name::Progress: options.What = Action::Progress; break;
    case Name::Race: options.What = Action::Race; break;
    case Name::Instant: options.What = Action::Instant; break;
    case Name::Render:
        if (value.empty())
            Refuse("--render takes the name of a text file, or - for standard input");
        options.What = Action::Render;
        options.Input = value;
        break;
    case Name::RenderRandom:
        options.What = Action::RenderRandom;
        options.Count = WholeNumber(entry, value);
        break;
    case Name::Lesson: options.Lesson = SmallNumber(entry, value); break;
    case Name::Set:
        RefuseSilentCharacters(value);
        options.Set = practice::PracticeSet(value);
        if (options.Set->empty()) Refuse(SetRefusal(value));
        break;
    case Name::GroupSize: options.GroupSize = SmallNumber(entry, value); break;
    case Name::Groups: options.Groups = SmallNumber(entry, value); break;
    case Name::Spacing: options.Spacing = SmallNumber(entry, value); break;
    case Name::GroupSpacing: options.GroupSpacing = SmallNumber(entry, value); break;
    case Name::Seed: options.Seed = static_cast<std::uint32_t>(WholeNumber(entry, value)); break;
    case Name::Words: options.Material = practice::Material::Words; break;
    case Name::Calls: options.Material = practice::Material::Calls; break;
    case Name::Qso: options.Material = practice::Material::Qso; break;
    case Name::Text:
        if (value.empty()) Refuse("--text takes the name of a text file");
        options.Material = practice::Material::Text;
        options.TextFile = value;
        break;
    case Name::Pitch: options.Sound.Pitch = SmallNumber(entry, value); break;
    case Name::Volume: options.Sound.Volume = SmallNumber(entry, value); break;
    case Name::Speed: options.Sound.Speed = Speed(entry, value); break;
    case Name::Timing: options.Sound.Timing = TimingNamed(value); break;
    case Name::Farnsworth: options.Sound.EffectiveSpeed = Speed(entry, value); break;
    case Name::Output:
        if (value.empty()) Refuse(std::string(entry.Word) + " takes the name of the file to write");
        options.Output = value;
        break;
    case Name::Rate: options.Sound.Rate = SmallNumber(entry, value); break;
    case Name::Bitrate: options.Bitrate = SmallNumber(entry, value); break;
    case Name::SaveSettings: break;
    case Name::Quality: options.Quality = Speed(entry, value); break;  // decimals, as a speed
    case Name::Chapters: options.Chapters = true; break;
    case Name::Split: options.SplitMinutes = SmallNumber(entry, value); break;
    case Name::Jobs: options.Jobs = SmallNumber(entry, value); break;
    }
}

struct Given {
    const OptionEntry* Option;
    std::string Value;
    int Line = 0;  // of the settings file; 0 for the command line
};

// "--practice, --render or --render-random": the actions of the mask, in the order the help
// gives them.
std::string ActionsFor(unsigned mask) {
    constexpr std::pair<Action, std::string_view> Named[] = {
        {Action::Trainer, "the trainer"}, {Action::Practice, "--practice"},
        {Action::Race, "--race"},         {Action::Instant, "--instant"},
        {Action::Render, "--render"},     {Action::RenderRandom, "--render-random"},
    };
    std::vector<std::string_view> names;
    for (const auto& [action, name] : Named) {
        if ((mask & Bit(action)) != 0) names.push_back(name);
    }
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k > 0) text += k + 1 == names.size() ? " or " : ", ";
        text += names[k];
    }
    return text;
}

std::string_view ActionWord(Action action) {
    return action == Action::Instant ? "--instant" : "--practice";
}

// An option given twice would leave the first without a word.
void RefuseRepeats(const std::vector<Given>& given) {
    for (std::size_t later = 1; later < given.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            if (given[earlier].Option->Id != given[later].Option->Id) continue;
            Refuse(std::string(given[later].Option->Word) + " is given more than once");
        }
    }
}

const Given* FindGiven(const std::vector<Given>& given, Name id) {
    const auto found = std::find_if(given.begin(), given.end(),
                                    [id](const Given& each) { return each.Option->Id == id; });
    return found == given.end() ? nullptr : &*found;
}

bool IsGiven(const std::vector<Given>& given, Name id) { return FindGiven(given, id) != nullptr; }

bool Drills(Action action) { return action == Action::Race || action == Action::Instant; }

// The drills keep a speed of their own unless told otherwise.
void SetDrillSpeed(Options& options, const std::vector<Given>& given) {
    if (!Drills(options.What)) return;
    if (!IsGiven(given, Name::Speed)) {
        options.Sound.Speed =
            options.What == Action::Race ? drills::RaceStartSpeed : drills::InstantSpeed;
    }
}

// The spacing levels are the program's own gaps, and Farnsworth stretches those of standard
// timing, so each goes with its timing only. Copy practice keeps standard timing, at its own
// speeds, unless the levels or --timing ask for the program's.
void SettleTiming(Options& options, const std::vector<Given>& given) {
    console::SoundSettings& sound = options.Sound;
    const bool levels = IsGiven(given, Name::Spacing) || IsGiven(given, Name::GroupSpacing);
    const bool farnsworth = IsGiven(given, Name::Farnsworth);
    if (farnsworth && levels) {
        Refuse("--farnsworth goes with standard timing, not with --spacing or --group-spacing");
    }
    const bool practising = options.What == Action::Practice;
    // The drills keep standard timing too, unless told otherwise; they take no levels.
    if (!IsGiven(given, Name::Timing)) {
        sound.Timing = (practising && !levels) || Drills(options.What) ? console::Timing::Standard
                                                                       : console::Timing::Program;
    }
    const bool standard = sound.Timing == console::Timing::Standard;
    if (standard && levels) {
        Refuse(std::string(IsGiven(given, Name::Spacing) ? "--spacing" : "--group-spacing") +
               " sets a gap of the program's own timing: it goes with --timing program");
    }
    if (!standard && farnsworth) Refuse("--farnsworth goes with --timing standard");
    if (standard && practising) {
        if (!sound.Speed) sound.Speed = practice::DefaultCharacterSpeed;
        if (!farnsworth && *sound.Speed > practice::DefaultEffectiveSpeed) {
            sound.EffectiveSpeed = practice::DefaultEffectiveSpeed;
        }
    }
    const double characterSpeed = console::CharacterSpeed(sound);
    if (farnsworth && *sound.EffectiveSpeed > characterSpeed) {
        Refuse("--farnsworth takes an effective speed up to the character speed, " +
               SpeedText(characterSpeed) + " words per minute, not " +
               Quoted(FindGiven(given, Name::Farnsworth)->Value));
    }
}

// The material of a practice is one of these, and each takes only the options it has a use
// for: a group size is random groups', and a contact and a text are sent whole.
void SettleMaterial(const Options& options, const std::vector<Given>& given) {
    const Given* materials[] = {FindGiven(given, Name::Words), FindGiven(given, Name::Calls),
                                FindGiven(given, Name::Qso), FindGiven(given, Name::Text)};
    const auto count = std::count_if(std::begin(materials), std::end(materials),
                                     [](const Given* each) { return each != nullptr; });
    if (count > 1) Refuse("only one of --words, --calls, --qso and --text at a time");
    if (count == 0) return;
    const std::string material(
        (*std::find_if(std::begin(materials), std::end(materials), [](const Given* each) {
            return each != nullptr;
        }))->Option->Word);
    if (IsGiven(given, Name::GroupSize)) {
        Refuse("--group-size goes with random groups, not with " + material);
    }
    if (!practice::SentWhole(options.Material)) return;
    const std::string_view whole =
        options.Material == practice::Material::Qso ? "a whole contact" : "a whole text";
    for (const Name each : {Name::Lesson, Name::Set, Name::Groups}) {
        if (!IsGiven(given, each)) continue;
        Refuse(material + " sends " + std::string(whole) + ", with no " +
               std::string(EntryOf(each).Word));
    }
}

// Every option given must go with the action asked for.
void CheckFits(const Options& options, const std::vector<Given>& given) {
    for (const Given& each : given) {
        const unsigned goesWith = each.Option->GoesWith;
        if (goesWith == 0 || (goesWith & Bit(options.What)) != 0) continue;
        Refuse(std::string(each.Option->Word) + " goes with " + ActionsFor(goesWith));
    }
}

// The options of the command line in their order, and the words that are not options.
struct CommandLine {
    std::vector<Given> Options;
    std::vector<std::string_view> SetWords;
};

CommandLine ReadCommandLine(const std::vector<std::string_view>& words) {
    CommandLine commandLine;
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string_view word = words[index];
        if (!IsOptionWord(word) && word != "-o") {
            commandLine.SetWords.push_back(word);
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
        commandLine.Options.push_back({entry, value});
    }
    return commandLine;
}

// The options given, taken and checked against each other.
Options Settled(const std::vector<Given>& given, const std::vector<std::string_view>& setWords) {
    Options options;
    for (const Given& each : given) Take(options, *each.Option, each.Value);
    RefuseRepeats(given);
    const auto actions = std::count_if(
        given.begin(), given.end(), [](const Given& each) { return each.Option->GoesWith == 0; });
    if (actions > 1)
        Refuse(
            "only one of --practice, --progress, --race, --instant, --render and --render-random "
            "at a time");
    CheckFits(options, given);
    SetDrillSpeed(options, given);
    SettleTiming(options, given);
    SettleMaterial(options, given);
    if (options.Lesson && options.Set)
        Refuse(std::string(ActionWord(options.What)) +
               " takes --lesson N or --set CHARS, not both");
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

// What the output's format cannot take the render refuses itself, once the options are read;
// a setting of the file that it would refuse (a bit rate beside a .wav) does not go with it.
bool OutputTakes(const Options& options) {
    if (options.What != Action::Render && options.What != Action::RenderRandom) return true;
    render::Request request;
    request.Output = options.Output;
    request.Bitrate = options.Bitrate;
    request.Sound = options.Sound;
    try {
        render::CheckOutput(request);
        return true;
    } catch (const console::SetupError&) {
        return false;
    }
}

bool Goes(const std::vector<Given>& given, const std::vector<std::string_view>& setWords) {
    try {
        return OutputTakes(Settled(given, setWords));
    } catch (const Refusal&) {
        return false;
    }
}

std::vector<Given> Joined(std::vector<Given> first, const std::vector<Given>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Each line of the file as an option given, its value taken as the command line would take
// it, whatever run it goes with: a mistake shows at once, not at the first run it goes with.
std::vector<Given> FileOptions(const std::vector<Setting>& settings,
                               const std::filesystem::path& file) {
    std::vector<Given> given;
    for (const Setting& setting : settings) {
        const std::string word = "--" + setting.Name;
        try {
            const OptionEntry* entry = Find(word);
            if (entry == nullptr) Refuse("there is no option " + Quoted(word));
            if (!IsSetting(*entry))
                Refuse(word + " cannot be a setting: give it on the command line");
            if (entry->TakesValue && !setting.Value) Refuse(word + " needs a value");
            if (!entry->TakesValue && setting.Value) Refuse(word + " takes no value");
            Options scratch;
            Take(scratch, *entry, setting.Value.value_or(""));
            given.push_back({entry, setting.Value.value_or(""), setting.Line});
        } catch (const Refusal& refusal) {
            Refuse(SettingsLinePlace(file, setting.Line) + refusal.Text);
        }
    }
    return given;
}

// The file's options that the run goes with, beside the options given: taken one at a time
// from the last line up, in rounds, so that a later line wins over an earlier one it cannot
// go with, and a setting that needs another (an effective speed needs standard timing) comes
// in once that one has.
std::vector<Given> Kept(const std::vector<Given>& given, const std::vector<Given>& file,
                        const std::vector<std::string_view>& setWords) {
    if (Goes(Joined(given, file), setWords)) return file;
    std::vector<bool> in(file.size(), false);
    const auto keptSoFar = [&] {
        std::vector<Given> kept;
        for (std::size_t index = 0; index < file.size(); ++index) {
            if (in[index]) kept.push_back(file[index]);
        }
        return kept;
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t index = file.size(); index-- > 0;) {
            if (in[index]) continue;
            std::vector<Given> trial = Joined(given, keptSoFar());
            trial.push_back(file[index]);
            if (!Goes(trial, setWords)) continue;
            in[index] = true;
            grew = true;
        }
    }
    return keptSoFar();
}

bool TakesSettings(Action action) {
    return std::any_of(OptionEntries.begin(), OptionEntries.end(), [action](const auto& entry) {
        return IsSetting(entry) && (entry.GoesWith & Bit(action)) != 0;
    });
}

std::string NameOf(const Given& given) { return std::string(given.Option->Word.substr(2)); }

// The settings file with the options of the command line written into it. A line of the file
// that the run left out because of them is taken out, so that the file goes with them.
SettingsChange SavedSettings(const CommandLine& commandLine, const std::vector<Given>& file,
                             const std::vector<Given>& kept, std::string_view text,
                             const std::filesystem::path& settingsFile) {
    std::vector<Setting> written;
    std::vector<Given> others;
    for (const Given& each : commandLine.Options) {
        if (!IsSetting(*each.Option)) {
            others.push_back(each);
            continue;
        }
        if (each.Value.find_first_of("\r\n") != std::string::npos) {
            Refuse(std::string(each.Option->Word) +
                   " cannot be kept in the settings file: its value holds a line break");
        }
        written.push_back(
            {NameOf(each), each.Option->TakesValue ? std::optional(each.Value) : std::nullopt});
    }
    if (written.empty()) Refuse("--save-settings keeps the options given with it, and none is");
    // Left out now but kept without the options saved, or going with the run alone but not
    // with them: either way they are what the options saved replace.
    const std::vector<Given> keptWithout = Kept(others, file, commandLine.SetWords);
    std::vector<std::string> dropped;
    for (const Given& each : file) {
        if (IsGiven(kept, each.Option->Id)) continue;
        const bool pushedOut = IsGiven(keptWithout, each.Option->Id) ||
                               (Goes(Joined(others, {each}), commandLine.SetWords) &&
                                !Goes(Joined(commandLine.Options, {each}), commandLine.SetWords));
        if (pushedOut) dropped.push_back(NameOf(each));
    }
    return {settingsFile, WithSettings(text, written, dropped)};
}

Options OptionsFrom(const std::vector<std::string_view>& words,
                    const std::filesystem::path& settingsFile) {
    const CommandLine commandLine = ReadCommandLine(words);
    // --help and --version answer whatever else was given.
    for (const Name answer : {Name::Help, Name::Version}) {
        if (!IsGiven(commandLine.Options, answer)) continue;
        Options only;
        only.What = answer == Name::Help ? Action::Help : Action::Version;
        return only;
    }
    // A value the command line gives is refused first, as the command line alone gives it; an
    // option of the command line may need a setting of the file (an effective speed, standard
    // timing), so the options are checked against each other only with the file's.
    Options scratch;
    for (const Given& each : commandLine.Options) Take(scratch, *each.Option, each.Value);
    if (!TakesSettings(scratch.What)) return Settled(commandLine.Options, commandLine.SetWords);
    const std::string text = ReadSettingsText(settingsFile);
    std::vector<Given> file;
    for (Given& each : FileOptions(ParseSettings(text, settingsFile), settingsFile)) {
        if (!IsGiven(commandLine.Options, each.Option->Id)) file.push_back(std::move(each));
    }
    const std::vector<Given> kept = Kept(commandLine.Options, file, commandLine.SetWords);
    Options options = Settled(Joined(commandLine.Options, kept), commandLine.SetWords);
    if (IsGiven(commandLine.Options, Name::SaveSettings)) {
        options.SaveSettings = SavedSettings(commandLine, file, kept, text, settingsFile);
    }
    return options;
}

}  // namespace

Options ParseOptions(int argc, const char* const* argv, const std::filesystem::path& settingsFile) {
    const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 1));
    try {
        return OptionsFrom(words, settingsFile);
    } catch (const Refusal& refusal) {
        throw console::SetupError{"vekmc1: " + refusal.Text + " (see vekmc1 --help)"};
    }
}

std::string HelpText() {
    const Options defaults;
    const console::SoundSettings sound;
    const auto range = [](Name id) { return RangeText(id); };
    const auto number = [](auto value) { return std::to_string(value); };
    const auto speed = [](double value) { return SpeedText(value); };
    return "Usage: vekmc1 [SOUND-OPTIONS] [CHARACTER-SET]\n"
           "       vekmc1 --practice [--lesson N | --set CHARS] [PRACTICE-OPTIONS] "
           "[SOUND-OPTIONS]\n"
           "       vekmc1 --race [--words] [--speed START] [SOUND-OPTIONS]\n"
           "       vekmc1 --instant [--lesson N | --set CHARS] [--speed WPM] [SOUND-OPTIONS]\n"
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
           "  --lesson N         lesson " +
           range(Name::Lesson) +
           " (default: the lesson reached so far)\n"
           "  --set CHARS        practise these characters instead of a lesson\n"
           "  --group-size N     characters in a group, " +
           range(Name::GroupSize) + " (default " + number(defaults.GroupSize) +
           ")\n"
           "  --groups N         groups in the session, " +
           range(Name::Groups) + " (default " + number(defaults.Groups) +
           ")\n"
           "  --spacing N        character spacing level " +
           range(Name::Spacing) + " (default " + number(practice::DefaultSpacing) +
           ")\n"
           "  --group-spacing N  group spacing level " +
           range(Name::GroupSpacing) + " (default " + number(practice::DefaultGroupSpacing) +
           ")\n"
           "  --seed N           the same number gives the same groups again\n"
           "  --words            words of the lesson or set in place of random groups:\n"
           "                     common English and the abbreviations of the air\n"
           "  --calls            callsigns of every shape (of the lesson or set, if given)\n"
           "  --qso              a whole generated contact, word by word, with its prosigns\n"
           "  --text FILE        the words of a text file in order, each word one answer\n"
           "A session sends standard timing, at --speed " +
           speed(practice::DefaultCharacterSpeed) + " and --farnsworth " +
           speed(practice::DefaultEffectiveSpeed) +
           " unless told\n"
           "otherwise; --spacing or --group-spacing keep the trainer's own rhythm instead.\n"
           "Type each group as you hear it; Enter, or the next group after a full answer,\n"
           "ends the answer. F9 ends the session early with its results; F10 quits.\n"
           "--progress prints the lesson reached, a chart of your recent sessions and the\n"
           "accuracy of each character, from the progress file, and the trend of instant\n"
           "recognition's median time.\n"
           "\n"
           "The drills, in standard timing unless --timing program is given:\n"
           "  --race             " +
           number(drills::RaceLength) +
           " callsigns, each sent once: type it and press Enter. Right\n"
           "                     raises the speed by 2 WPM, wrong lowers it; F6 hears it again\n"
           "                     for half its points. --speed is the start (default " +
           SpeedText(drills::RaceStartSpeed) +
           ").\n"
           "  --words            with --race, words instead of callsigns\n"
           "  --instant          single characters of --lesson N or --set CHARS (default the\n"
           "                     lesson reached) at --speed (default " +
           SpeedText(drills::InstantSpeed) +
           "): press each one's key as\n"
           "                     soon as you know it; the time from the end of its sound counts\n"
           "--seed N repeats a race's calls or the characters drawn. F9 ends a drill early\n"
           "with its results; F10 quits.\n"
           "\n"
           "Rendering practice audio, as fast as the machine allows:\n"
           "  --render FILE            the file as the file reader plays it (- is standard input)\n"
           "  --render-random COUNT    COUNT random characters in groups of five\n"
           "  -o, --output OUTPUT      .wav, .flac, .ogg, .opus or .mp3\n"
           "  --rate HZ                sample rate (default " +
           number(sound.Rate) +
           ")\n"
           "  --bitrate KBPS           " +
           range(Name::Bitrate) +
           " kbit/s: .mp3, a constant MPEG bit rate from 8;\n"
           "                           .opus, the rate aimed at, up to 256\n"
           "  --quality Q              .ogg: the Vorbis quality, " +
           range(Name::Quality) +
           " (default 4)\n"
           "  --chapters               --render: a file for each chapter, OUTPUT-001 and on,\n"
           "                           a chapter at each heading after a blank line\n"
           "  --split MINUTES          --render: a new file after MINUTES of sound, " +
           range(Name::Split) +
           "\n"
           "  --jobs N                 files rendered at once (default: one for each core)\n"
           "  --spacing N, --group-spacing N, --seed N as above; without a level, the gaps\n"
           "                           are one second each, as when the program starts\n"
           "\n"
           "Sound options, for every screen, copy practice and rendering:\n"
           "  --pitch HZ         the tone, " +
           range(Name::Pitch) + " Hz (default " + number(sound.Pitch) +
           ")\n"
           "  --volume PERCENT   " +
           range(Name::Volume) + " (default " + number(sound.Volume) +
           ")\n"
           "  --speed WPM        character speed, " +
           range(Name::Speed) +
           " words per minute (default 21.84,\n"
           "                     one clock tick to a dot; copy practice " +
           speed(practice::DefaultCharacterSpeed) +
           ")\n"
           "  --timing TIMING    standard: International Morse, a dash of three dots, three\n"
           "                     between characters and seven between words; program: the\n"
           "                     trainer's own rhythm (the default, but for copy practice)\n"
           "  --farnsworth WPM   the effective speed in standard timing, " +
           range(Name::Farnsworth) +
           " words per\n"
           "                     minute and at most --speed: only the gaps between characters\n"
           "                     and words stretch to it (copy practice: " +
           speed(practice::DefaultEffectiveSpeed) +
           ")\n"
           "\n"
           "Settings kept: $XDG_CONFIG_HOME/vekmc1/config (~/.config/vekmc1/config) holds\n"
           "one long option to a line without its dashes, as \"pitch = 700\"; a line that\n"
           "starts with # is a comment. The command line overrides the file, and the\n"
           "trainer's screens take only the sound options from it.\n"
           "  --save-settings    write the options given with it into the file, then run\n"
           "\n"
           "Environment:\n"
           "  VEKMC1_AUDIO    auto (default), none, or wav:PATH to also record the sound\n"
           "  VEKMC1_CONFIG   the settings file (default $XDG_CONFIG_HOME/vekmc1/config)\n"
           "  VEKMC1_CONTACT  the contact address shown in the about box\n"
           "  VEKMC1_STATE    the folder of the progress file (default $XDG_STATE_HOME/vekmc1)\n"
           "\n"
           "vekmc1 is free software under the GNU General Public License, version 2 or any\n"
           "later version (GPL-2.0-or-later); there is NO WARRANTY. See --version.\n";
}

std::string_view VersionText() {
    return "vekmc1 " VEKMC1_VERSION
           "\n"
           "Copyright (C) 2026 the vekmc1 developers\n"
           "Licence GPL-2.0-or-later: the GNU General Public License, version 2 or any later\n"
           "version <https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace program
