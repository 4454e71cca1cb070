#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Runs the real vekmc1 binary in a terminal of its own: a private tmux server (its own socket
// in a temporary folder, so tests can run side by side), an 80x25 window, TERM=xterm-256color.
// The screen is read back with capture-pane, colours included.
namespace e2e {

using namespace std::chrono_literals;

// Waits are generous: the program under the sanitizers on a loaded machine can be slow, and a
// wait only ever ends early when the screen is right.
inline constexpr std::chrono::milliseconds DefaultWait = 30s;

// Colours as the terminal shows them: 0 to 15 in the ANSI order (1 red, 4 blue, 11 bright
// yellow, 14 bright cyan), -1 for the terminal's default.
struct Cell {
    std::string Glyph = " ";  // one character, UTF-8
    int Foreground = -1;
    int Background = -1;
};

struct Screen {
    int Columns = 0;
    int Rows = 0;
    std::vector<std::vector<Cell>> Cells;  // Rows rows of Columns cells
    int CursorRow = 1;                     // 1-based
    int CursorColumn = 1;
    bool CursorVisible = true;

    const Cell& At(int row, int column) const;  // 1-based
    // The row's text, padded with blanks to the full width.
    std::string Row(int row) const;
    // length characters from the given column.
    std::string Text(int row, int column, int length) const;
    bool RowIsBlank(int row) const;
    bool Contains(const std::string& text) const;
    std::string Dump() const;  // for failure messages
};

// Where the terminal is left after the program ends, read at the end.
struct TerminalState {
    bool CursorVisible = false;
    bool KeypadMode = true;
    bool AlternateScreen = true;
};

struct Launch {
    // Appended to the binary's name in the shell's command line: arguments, and redirections
    // (standard error always goes to a file; see Session::StandardError).
    std::string Arguments;
    // Set (or, with an empty optional, removed) for the program, over the defaults.
    std::map<std::string, std::optional<std::string>> Environment;
    // Run this shell command line in place of the binary (for example "sh start.bat"); the
    // folder bin/ in the session's folder, which holds vekmc1, is first on its PATH.
    std::string CommandInsteadOfBinary;
};

inline Launch WithArguments(std::string arguments) {
    Launch launch;
    launch.Arguments = std::move(arguments);
    return launch;
}

inline Launch WithAudio(std::string setting) {
    Launch launch;
    launch.Environment["VEKMC1_AUDIO"] = std::move(setting);
    return launch;
}

class Session {
public:
    explicit Session(int columns = 80, int rows = 25);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session's own folder; the program runs in its subfolder work/.
    const std::filesystem::path& Folder() const { return m_folder; }
    std::filesystem::path WorkFolder() const { return m_folder / "work"; }

    void Start(const Launch& launch = {});

    // tmux key names ("F10", "Enter", "BSpace") or single characters.
    void SendKey(const std::string& key);
    // Typed character by character, as is.
    void Type(const std::string& text);
    // The bytes as the terminal sends them, all in one write, as a terminal sends a sequence.
    void SendBytes(const std::string& bytes);
    void Resize(int columns, int rows);
    void Signal(int signal);

    Screen Capture() const;
    // A tmux format expanded for the pane, such as "#{pane_title}".
    std::string Query(const std::string& format) const;
    // Polls the screen until the condition holds; the last screen read, whatever the outcome.
    bool WaitFor(const std::function<bool(const Screen&)>& condition,
                 std::chrono::milliseconds timeout = DefaultWait);
    bool WaitForText(const std::string& text, std::chrono::milliseconds timeout = DefaultWait);
    const Screen& LastScreen() const { return m_lastScreen; }

    // The program's exit status once it has ended, or nothing after the timeout.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = DefaultWait);
    // Once it has ended: what it wrote to standard error, and whether the terminal's line
    // settings are as before it started.
    std::string StandardError() const;
    bool TerminalModesRestored() const;
    TerminalState State() const;

    // Lines the shell prints before the program starts; they fill the screen.
    static constexpr const char* EarlierOutput = "earlier shell output";
    // The shell's prompt shown once the program has ended.
    static constexpr const char* Prompt = "e2e$ ";

private:
    std::string Tmux(const std::vector<std::string>& arguments, int* status = nullptr) const;

    std::filesystem::path m_folder;
    std::string m_socket;
    int m_columns;
    int m_rows;
    bool m_started = false;
    Screen m_lastScreen;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& content);
// The path of the binary under test.
std::filesystem::path Binary();
// A locale with UTF-8, when the machine has one.
std::optional<std::string> Utf8Locale();

}  // namespace e2e
