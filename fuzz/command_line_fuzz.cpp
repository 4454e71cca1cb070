// The command-line set: the bytes split at NUL into words, joined into the command line,
// turned into the character set, and then the whole program started with it on the virtual
// clock: the menu drawn with the set, and a short random-character run drawn from it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/setup_error.h"
#include "program/command_line.h"
#include "program/options.h"
#include "shell/settings.h"
#include "support/scripted_console.h"

namespace {

using namespace testing_support;

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"vekmc1"};
    std::string word;
    for (std::size_t index = 0; index < size; ++index) {
        if (data[index] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[index]);
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& each : words) argv.push_back(each.c_str());
    argv.push_back(nullptr);

    std::string commandLine;
    try {
        commandLine =
            program::ParseOptions(static_cast<int>(words.size()), argv.data()).CommandLine;
    } catch (const console::SetupError&) {
        return 0;  // a command line the program refuses before it starts
    }
    const std::string set = program::CharacterSetFromCommandLine(commandLine);
    Check(!set.empty() && set.size() <= shell::CharacterSetLength);
    Check(set.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos);
    Check(set.front() != ' ');

    FakeClock clock;
    FakeKeys keys;
    FakeTone tone;
    ScopedConsole console{clock, keys, tone};
    // Six characters, shown as sent, in groups; "M" answers the kind question of the default set.
    keys.Type("46\rYYM");
    keys.Press(key::Enter);
    keys.Type("Q");
    try {
        const int status = RunProgram(commandLine);
        Check(status == 0);
    } catch (const ScriptExhausted&) {}
    Check(shell::CurrentSettings().CharacterSet == set);
    return 0;
}
