#include "e2e/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <locale.h>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

constexpr const char* SessionName = "e2e";
constexpr auto PollInterval = 50ms;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Runs a program without a shell and returns what it printed; its exit status in status.
std::string RunProgram(const std::vector<std::string>& arguments, int* status) {
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failure = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (failure != 0) {
        ::close(output[0]);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(output[0], buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(output[0]);
    int waitStatus = 0;
    while (::waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {}
    if (status != nullptr) *status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
    return text;
}

// The ANSI colour of an SGR colour parameter, from the 8-colour, bright and 256-colour forms.
void ApplySgr(const std::vector<int>& parameters, Cell& pen) {
    if (parameters.empty()) {
        pen = Cell{};
        return;
    }
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const int p = parameters[i];
        if (p == 0) {
            pen.Foreground = pen.Background = -1;
        } else if (p >= 30 && p <= 37) {
            pen.Foreground = p - 30;
        } else if (p >= 90 && p <= 97) {
            pen.Foreground = p - 90 + 8;
        } else if (p == 39) {
            pen.Foreground = -1;
        } else if (p >= 40 && p <= 47) {
            pen.Background = p - 40;
        } else if (p >= 100 && p <= 107) {
            pen.Background = p - 100 + 8;
        } else if (p == 49) {
            pen.Background = -1;
        } else if ((p == 38 || p == 48) && i + 2 < parameters.size() && parameters[i + 1] == 5) {
            (p == 38 ? pen.Foreground : pen.Background) = parameters[i + 2];
            i += 2;
        }
    }
}

std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

Screen ParseCapture(const std::string& text, int columns, int rows) {
    Screen screen;
    screen.Columns = columns;
    screen.Rows = rows;
    screen.Cells.assign(static_cast<std::size_t>(rows),
                        std::vector<Cell>(static_cast<std::size_t>(columns)));
    Cell pen;
    int row = 0;
    int column = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++row;
            column = 0;
            ++i;
            continue;
        }
        if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < text.size() && !(text[end] >= 0x40 && text[end] <= 0x7e)) ++end;
            if (end < text.size() && text[end] == 'm') {
                std::vector<int> parameters;
                std::string number;
                for (std::size_t k = i + 2; k <= end; ++k) {
                    if (text[k] >= '0' && text[k] <= '9') {
                        number += text[k];
                    } else {
                        parameters.push_back(number.empty() ? 0 : std::stoi(number));
                        number.clear();
                    }
                }
                if (end == i + 2) parameters.clear();
                ApplySgr(parameters, pen);
            }
            i = end + 1;
            continue;
        }
        const std::size_t length =
            std::min(Utf8Length(static_cast<unsigned char>(c)), text.size() - i);
        if (row < rows && column < columns) {
            Cell& cell =
                screen.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            cell = pen;
            cell.Glyph = text.substr(i, length);
        }
        ++column;
        i += length;
    }
    return screen;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

}  // namespace

const Cell& Screen::At(int row, int column) const {
    return Cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

std::string Screen::Row(int row) const { return Text(row, 1, Columns); }

std::string Screen::Text(int row, int column, int length) const {
    std::string text;
    for (int k = column; k < column + length && k <= Columns; ++k) text += At(row, k).Glyph;
    return text;
}

bool Screen::RowIsBlank(int row) const {
    return Row(row) == std::string(static_cast<std::size_t>(Columns), ' ');
}

bool Screen::Contains(const std::string& text) const {
    for (int row = 1; row <= Rows; ++row) {
        if (Row(row).find(text) != std::string::npos) return true;
    }
    return false;
}

std::string Screen::Dump() const {
    std::string dump = "\n";
    for (int row = 1; row <= Rows; ++row) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d|", row);
        dump += number + Row(row) + "|\n";
    }
    dump += "cursor at row " + std::to_string(CursorRow) + ", column " +
            std::to_string(CursorColumn) + (CursorVisible ? "" : " (hidden)") + "\n";
    return dump;
}

Session::Session(int columns, int rows) : m_columns(columns), m_rows(rows) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vekmc1-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    m_socket = (m_folder / "tmux.socket").string();
    std::filesystem::create_directory(WorkFolder());
    std::filesystem::create_directory(m_folder / "bin");
    std::filesystem::create_symlink(Binary(), m_folder / "bin" / "vekmc1");
    // No status line, so the pane is the whole window; nothing from the user's own setup.
    WriteFile(m_folder / "tmux.conf", "set -g status off\nset -g default-size " +
                                          std::to_string(columns) + "x" + std::to_string(rows) +
                                          "\nset -g history-limit 0\n");
}

Session::~Session() {
    if (m_started) {
        int status = 0;
        Tmux({"kill-server"}, &status);
    }
    std::error_code ignored;
    std::filesystem::permissions(WorkFolder(), std::filesystem::perms::owner_all, ignored);
    if (std::getenv("VEKMC1_E2E_KEEP") == nullptr) std::filesystem::remove_all(m_folder, ignored);
}

std::string Session::Tmux(const std::vector<std::string>& arguments, int* status) const {
    std::vector<std::string> command = {"tmux",   "-u", "-S",
                                        m_socket, "-f", (m_folder / "tmux.conf").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    int exitStatus = 0;
    std::string output = RunProgram(command, &exitStatus);
    if (status != nullptr) {
        *status = exitStatus;
    } else if (exitStatus != 0) {
        throw std::runtime_error("tmux " + (arguments.empty() ? std::string() : arguments[0]) +
                                 " failed with status " + std::to_string(exitStatus));
    }
    return output;
}

void Session::Start(const Launch& launch) {
    std::map<std::string, std::optional<std::string>> environment = {
        {"TERM", "xterm-256color"},
        {"VEKMC1_AUDIO", "none"},
        // The settings of whoever runs the tests stay out of them.
        {"VEKMC1_CONFIG", (m_folder / "config").string()},
        {"LINES", std::nullopt},
        {"COLUMNS", std::nullopt},
        {"TMUX", std::nullopt},
        {"PATH", (m_folder / "bin").string() + ":" +
                     (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
        // Leaks inside the terminal and sound libraries are theirs; the program's own still
        // fail the run with LeakSanitizer's exit status.
        {"ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"},
        {"LSAN_OPTIONS",
         "suppressions=" + std::string(VEKMC1_E2E_SUPPRESSIONS) + ":print_suppressions=0"},
        {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1"},
    };
    if (const auto locale = Utf8Locale()) {
        environment["LANG"] = *locale;
        environment["LC_ALL"] = *locale;
    } else {
        environment["LANG"] = std::nullopt;
        environment["LC_ALL"] = std::nullopt;
    }
    for (const auto& [name, value] : launch.Environment) environment[name] = value;

    const std::string folder = m_folder.string();
    std::string script = "#!/bin/sh\n";
    for (const auto& [name, value] : environment) {
        script += value ? "export " + name + "=" + Quoted(*value) + "\n" : "unset " + name + "\n";
    }
    script += "cd " + Quoted(WorkFolder().string()) + " || exit 1\n";
    script += "stty -a > " + Quoted(folder + "/stty-before") + " 2>&1\n";
    // The screen holds earlier shell output, as a real one would: what the program leaves
    // behind must be its own drawing, not the old screen brought back.
    script += "i=1; while [ $i -le " + std::to_string(m_rows + 5) + " ]; do echo \"" +
              EarlierOutput + " $i\"; i=$((i + 1)); done\n";
    // The inner shell leaves its process number behind and becomes the program, so a test
    // can send the program a signal.
    const std::string command = launch.CommandInsteadOfBinary.empty()
                                    ? Quoted(Binary().string()) + " " + launch.Arguments
                                    : launch.CommandInsteadOfBinary;
    script += "sh -c 'echo $$ > \"$0/pid.new\" && mv \"$0/pid.new\" \"$0/pid\" && exec \"$@\"' " +
              Quoted(folder) + " " + command + " 2> " + Quoted(folder + "/stderr") + "\n";
    script += "status=$?\n";
    script += "stty -a > " + Quoted(folder + "/stty-after") + " 2>&1\n";
    script += "echo $status > " + Quoted(folder + "/status.new") + "\n";
    script += "mv " + Quoted(folder + "/status.new") + " " + Quoted(folder + "/status") + "\n";
    script += "PS1=" + Quoted(Prompt) + " exec sh\n";
    WriteFile(m_folder / "run.sh", script);

    Tmux({"new-session", "-d", "-s", SessionName, "-x", std::to_string(m_columns), "-y",
          std::to_string(m_rows), "sh " + Quoted((m_folder / "run.sh").string())});
    m_started = true;
}

void Session::SendKey(const std::string& key) { Tmux({"send-keys", "-t", SessionName, key}); }

void Session::Type(const std::string& text) {
    for (const char c : text) {
        Tmux({"send-keys", "-t", SessionName, "-l", std::string(1, c)});
    }
}

void Session::SendBytes(const std::string& bytes) {
    std::vector<std::string> command = {"send-keys", "-t", SessionName, "-H"};
    for (const char byte : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
        command.push_back(hex);
    }
    Tmux(command);
}

void Session::Resize(int columns, int rows) {
    m_columns = columns;
    m_rows = rows;
    Tmux({"resize-window", "-t", SessionName, "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
}

void Session::Signal(int signal) {
    const std::filesystem::path pidFile = m_folder / "pid";
    const auto deadline = std::chrono::steady_clock::now() + DefaultWait;
    while (!std::filesystem::exists(pidFile)) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the program never started");
        std::this_thread::sleep_for(PollInterval);
    }
    const pid_t pid = std::stoi(ReadFile(pidFile));
    if (::kill(pid, signal) != 0) throw std::runtime_error("kill failed");
}

std::string Session::Query(const std::string& format) const {
    std::string value = Tmux({"display-message", "-p", "-t", SessionName, format});
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

Screen Session::Capture() const {
    const std::string target = SessionName;
    const std::vector<std::string> size =
        Words(Tmux({"display-message", "-p", "-t", target, "#{pane_width} #{pane_height}"}));
    const int columns = size.size() == 2 ? std::stoi(size[0]) : m_columns;
    const int rows = size.size() == 2 ? std::stoi(size[1]) : m_rows;
    Screen screen =
        ParseCapture(Tmux({"capture-pane", "-p", "-e", "-N", "-t", target}), columns, rows);
    const std::vector<std::string> cursor = Words(
        Tmux({"display-message", "-p", "-t", target, "#{cursor_x} #{cursor_y} #{cursor_flag}"}));
    if (cursor.size() == 3) {
        screen.CursorColumn = std::stoi(cursor[0]) + 1;
        screen.CursorRow = std::stoi(cursor[1]) + 1;
        screen.CursorVisible = cursor[2] == "1";
    }
    return screen;
}

bool Session::WaitFor(const std::function<bool(const Screen&)>& condition,
                      std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        m_lastScreen = Capture();
        if (condition(m_lastScreen)) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(PollInterval);
    }
}

bool Session::WaitForText(const std::string& text, std::chrono::milliseconds timeout) {
    return WaitFor([&](const Screen& screen) { return screen.Contains(text); }, timeout);
}

std::optional<int> Session::WaitForExit(std::chrono::milliseconds timeout) {
    const std::filesystem::path statusFile = m_folder / "status";
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(statusFile)) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(PollInterval);
    }
    // The shell's prompt comes after the status: the screen is then the one left behind.
    WaitFor([](const Screen& screen) { return screen.Contains(Prompt); }, 10s);
    return std::stoi(ReadFile(statusFile));
}

std::string Session::StandardError() const { return ReadFile(m_folder / "stderr"); }

bool Session::TerminalModesRestored() const {
    const std::string before = ReadFile(m_folder / "stty-before");
    return !before.empty() && before == ReadFile(m_folder / "stty-after");
}

TerminalState Session::State() const {
    const std::vector<std::string> flags =
        Words(Tmux({"display-message", "-p", "-t", SessionName,
                    "#{cursor_flag} #{keypad_cursor_flag} #{alternate_on}"}));
    TerminalState state;
    if (flags.size() == 3) {
        state.CursorVisible = flags[0] == "1";
        state.KeypadMode = flags[1] == "1";
        state.AlternateScreen = flags[2] == "1";
    }
    return state;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path Binary() { return VEKMC1_BINARY; }

std::optional<std::string> Utf8Locale() {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        if (locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr)) {
            ::freelocale(locale);
            return std::string(name);
        }
    }
    return std::nullopt;
}

}  // namespace e2e
