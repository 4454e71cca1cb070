#include "program/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/descriptor.h"
#include "console/file_errors.h"
#include "console/printable.h"
#include "console/program_error.h"
#include "console/setup_error.h"
#include "console/whole_file.h"

namespace program {

namespace {

using console::Descriptor;

constexpr std::string_view Blanks = " \t";

// The first lines of a file that --save-settings makes.
constexpr std::string_view NewFileHeader =
    "# vekmc1 settings: one long option to a line, as \"pitch = 700\", or the name alone for\n"
    "# an option that takes no value. The command line overrides them.\n";

bool Given(const char* value) { return value != nullptr && *value != '\0'; }

std::string Quoted(const std::filesystem::path& path) {
    return "'" + console::Printable(path.string()) + "'";
}

[[noreturn]] void CannotRead(const std::filesystem::path& file, const std::string& reason) {
    throw console::SetupError{"vekmc1: cannot read the settings file " + Quoted(file) + ": " +
                              reason};
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(Blanks);
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(Blanks) - start + 1);
}

bool IsName(std::string_view name) {
    return !name.empty() && name.front() >= 'a' && name.front() <= 'z' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
           });
}

// A line's text without the carriage return a file written on another system ends it with.
std::string_view WithoutReturn(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

// What a line sets: nothing for a blank line or a comment; a Setting with an empty name for
// a line that does not have the form.
std::optional<Setting> SettingOf(std::string_view line) {
    const std::string_view text = Trimmed(WithoutReturn(line));
    if (text.empty() || text.front() == '#') return std::nullopt;
    const std::size_t equals = text.find('=');
    Setting setting;
    const std::string_view name = Trimmed(text.substr(0, equals));
    if (IsName(name)) setting.Name = name;
    if (equals != std::string_view::npos) setting.Value = Trimmed(text.substr(equals + 1));
    return setting;
}

template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        each(text.substr(0, end), ++number);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

std::string LineOf(const Setting& setting) {
    return setting.Value ? setting.Name + " = " + *setting.Value : setting.Name;
}

std::string Reason(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + Quoted(path) + ": " + std::strerror(error);
}

// Each missing folder of the path is made private to its owner, as configuration folders are.
std::string MakeFolders(const std::filesystem::path& folder) {
    std::filesystem::path built;
    for (const std::filesystem::path& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return Reason("cannot make the folder", built, errno);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return Reason("cannot reach", folder, errno);
    if (!S_ISDIR(status.st_mode)) return Reason("cannot use", folder, ENOTDIR);
    return {};
}

void WriteAll(int descriptor, std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            console::Fail(console::ErrorNumberForWrite(errno), Reason("cannot write", name, errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

}  // namespace

std::filesystem::path SettingsFileFrom(const char* config, const char* configHome,
                                       const char* home) {
    if (Given(config)) return config;
    if (Given(configHome) && *configHome == '/') {
        return std::filesystem::path(configHome) / "vekmc1" / "config";
    }
    // A relative HOME likewise, or the file would be looked for wherever the program started.
    if (Given(home) && *home == '/') {
        return std::filesystem::path(home) / ".config" / "vekmc1" / "config";
    }
    return {};
}

std::filesystem::path SettingsFile() {
    return SettingsFileFrom(std::getenv("VEKMC1_CONFIG"), std::getenv("XDG_CONFIG_HOME"),
                            std::getenv("HOME"));
}

std::string ReadSettingsText(const std::filesystem::path& file) {
    if (file.empty()) return {};
    Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (descriptor.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        CannotRead(file, std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(descriptor.Get(), &status) != 0) CannotRead(file, std::strerror(errno));
    if (S_ISDIR(status.st_mode)) CannotRead(file, std::strerror(EISDIR));
    if (!S_ISREG(status.st_mode)) CannotRead(file, "not a regular file");
    std::string text;
    char block[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor.Get(), block, sizeof block);
        if (count == 0) return text;
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) CannotRead(file, std::strerror(errno));
        text.append(block, static_cast<std::size_t>(count));
    }
}

std::string SettingsLinePlace(const std::filesystem::path& file, int line) {
    return "the settings file " + Quoted(file) + ", line " + std::to_string(line) + ": ";
}

std::vector<Setting> ParseSettings(std::string_view text, const std::filesystem::path& file) {
    std::vector<Setting> settings;
    ForEachLine(text, [&](std::string_view line, int number) {
        std::optional<Setting> setting = SettingOf(line);
        if (!setting) return;
        const auto refuse = [&](const std::string& why) {
            throw console::SetupError{"vekmc1: " + SettingsLinePlace(file, number) + why};
        };
        if (setting->Name.empty()) {
            refuse("a setting is written as name = value, as pitch = 700, not '" +
                   console::Printable(Trimmed(WithoutReturn(line))) + "'");
        }
        for (const Setting& earlier : settings) {
            if (earlier.Name != setting->Name) continue;
            refuse(setting->Name + " is set on line " + std::to_string(earlier.Line) + " already");
        }
        setting->Line = number;
        settings.push_back(std::move(*setting));
    });
    return settings;
}

std::string WithSettings(std::string_view text, const std::vector<Setting>& written,
                         const std::vector<std::string>& dropped) {
    std::string result = text.empty() ? std::string(NewFileHeader) : std::string();
    std::vector<bool> placed(written.size(), false);
    ForEachLine(text, [&](std::string_view line, int) {
        const bool lastLine = line.data() + line.size() == text.data() + text.size();
        const std::optional<Setting> setting = SettingOf(line);
        const std::string name = setting ? setting->Name : std::string();
        if (!name.empty() && std::find(dropped.begin(), dropped.end(), name) != dropped.end()) {
            return;
        }
        const auto same = std::find_if(written.begin(), written.end(),
                                       [&](const Setting& each) { return each.Name == name; });
        if (!name.empty() && same != written.end()) {
            placed[static_cast<std::size_t>(same - written.begin())] = true;
            result += LineOf(*same);
            if (line.ends_with('\r')) result += '\r';
        } else {
            result += line;
        }
        if (!lastLine) result += '\n';
    });
    if (!result.empty() && !result.ends_with('\n')) result += '\n';
    for (std::size_t index = 0; index < written.size(); ++index) {
        if (!placed[index]) result += LineOf(written[index]) + "\n";
    }
    return result;
}

std::string SaveSettingsFile(const std::filesystem::path& file, std::string_view text) {
    if (file.empty()) {
        return "there is no home folder to keep them in (HOME is unset or not a full path; set "
               "VEKMC1_CONFIG)";
    }
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    if (std::string problem = MakeFolders(folder); !problem.empty()) return problem;
    try {
        console::WholeFile whole(file.string());
        WriteAll(whole.Descriptor(), text, file.string());
        if (::fsync(whole.Descriptor()) != 0 && errno != EINVAL) {
            return Reason("cannot write", file, errno);
        }
        whole.PutInPlace();
    } catch (const console::ProgramError& error) {
        return error.Cause;
    }
    return {};
}

}  // namespace program
