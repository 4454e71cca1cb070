#include "devices/terminal.h"

// The one file that speaks to ncurses.
#define NCURSES_WIDECHAR 1
#include <ncurses.h>
#include <term.h>
#undef lines
#undef columns

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "console/code_page.h"
#include "console/key_mapping.h"
#include "console/setup_error.h"
#include "console/trace.h"
#include "devices/crash_restore.h"
#include "devices/signal_watch.h"

namespace devices {

using namespace console;

namespace {

constexpr int EscapeDelayMilliseconds = 25;
constexpr int LongestEscapeSequence = 32;
constexpr wint_t EscapeCharacter = 27;
constexpr auto EmptyReadInterval = std::chrono::milliseconds(1);
constexpr std::array<short, 8> AnsiForPcColour = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                                  COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                                  COLOR_YELLOW, COLOR_WHITE};

enum class ColourScheme { Sixteen, EightWithBold, None };

// The colour pair for a PC foreground (0 to 15) on a background (0 to 7). With sixteen colours
// each combination has a pair of its own. With eight, a bright foreground is its dark half in
// bold, and light grey on black is pair 0, the terminal's default, because pair 0 cannot be
// defined; the pairs above it close up.
short PairFor(ColourScheme scheme, int foreground, int background) {
    switch (scheme) {
    case ColourScheme::Sixteen: return static_cast<short>(foreground * 8 + background + 1);
    case ColourScheme::EightWithBold: {
        const int combination = (foreground & 7) * 8 + background;
        return static_cast<short>(combination == 7 * 8  ? 0
                                  : combination < 7 * 8 ? combination + 1
                                                        : combination);
    }
    case ColourScheme::None: return 0;
    }
    return 0;
}

// The terminal colour a PC foreground is drawn in; with eight colours bold gives the bright half.
short TerminalForeground(ColourScheme scheme, int foreground) {
    const short dark = AnsiForPcColour[static_cast<std::size_t>(foreground & 7)];
    return scheme == ColourScheme::Sixteen && foreground >= 8 ? static_cast<short>(dark + 8) : dark;
}

bool DrawnBold(ColourScheme scheme, int foreground) {
    return scheme != ColourScheme::Sixteen && foreground >= 8;
}

void DefinePairs(ColourScheme scheme) {
    if (scheme == ColourScheme::None) return;
    const int foregrounds = scheme == ColourScheme::Sixteen ? 16 : 8;
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
        for (int background = 0; background < 8; ++background) {
            const short pair = PairFor(scheme, foreground, background);
            if (pair == 0) continue;
            init_pair(pair, TerminalForeground(scheme, foreground),
                      AnsiForPcColour[static_cast<std::size_t>(background)]);
        }
    }
}

std::optional<NamedKey> NamedKeyFor(int code) {
    if (code >= KEY_F(1) && code <= KEY_F(12)) return static_cast<NamedKey>(code - KEY_F(1));
    switch (code) {
    case KEY_HOME: return NamedKey::Home;
    case KEY_UP: return NamedKey::Up;
    case KEY_PPAGE: return NamedKey::PageUp;
    case KEY_LEFT: return NamedKey::Left;
    case KEY_RIGHT: return NamedKey::Right;
    case KEY_END: return NamedKey::End;
    case KEY_DOWN: return NamedKey::Down;
    case KEY_NPAGE: return NamedKey::PageDown;
    case KEY_IC: return NamedKey::Insert;
    case KEY_DC: return NamedKey::Delete;
    case KEY_BACKSPACE: return NamedKey::Backspace;
    case KEY_ENTER: return NamedKey::Enter;
    default: return std::nullopt;
    }
}

// tputs hands its bytes, padding done, to a plain function: this is where they go.
std::string* g_tputsBytes = nullptr;

int KeepByte(int byte) {
    g_tputsBytes->push_back(static_cast<char>(byte));
    return byte;
}

}  // namespace

struct Terminal::State {
    SCREEN* Curses = nullptr;
    bool Active = false;
    bool Unicode = false;
    ColourScheme Colours = ColourScheme::None;
    std::vector<Cell> Shown = std::vector<Cell>(ScreenRows * ScreenColumns);
    bool RepaintAll = true;
    bool NoticeShown = false;
    int ShownCursor = -1;  // curs_set value last set
    int ShownCursorRow = -1;
    int ShownCursorColumn = -1;
    const Screen* LastScreen = nullptr;
    TimePoint NextReadCheck{};
    bool HungUp = false;
};

Terminal::Terminal() : m_state(std::make_unique<State>()) {
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        throw SetupError{"vekmc1: standard input and output must be a terminal"};
    }
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        throw SetupError{"vekmc1: TERM is not set, so the terminal type is unknown"};
    }
    int status = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
        throw SetupError{std::string("vekmc1: the terminal type '") + type + "' is not known here"};
    }
    const bool addressable = cursor_address != nullptr && std::strcmp(type, "dumb") != 0;
    del_curterm(cur_term);
    if (!addressable) {
        throw SetupError{std::string("vekmc1: the terminal type '") + type +
                         "' cannot place the cursor; a full-screen terminal is needed"};
    }
}

Terminal::~Terminal() { Restore(nullptr, false); }

void Terminal::TakeOver() {
    std::setlocale(LC_ALL, "");
    m_state->Unicode = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
    termios shellModes{};
    const bool haveShellModes = ::tcgetattr(STDIN_FILENO, &shellModes) == 0;
    // Installed first, so ncurses leaves these signals to us (Ctrl-Z among them, so that the
    // sound can end its tone before the stop).
    m_signals = std::make_unique<SignalWatch>(SignalWatch::Stops::Taken);
    m_state->Curses = newterm(nullptr, stdout, stdin);
    if (m_state->Curses == nullptr) throw SetupError{"vekmc1: the terminal could not be set up"};
    set_term(m_state->Curses);
    m_state->Active = true;
    // The program works on the normal screen, not the alternate one, so what it leaves stays
    // visible after it ends: undo the switch newterm queued, and keep ncurses from repeating it.
    // The switch is only sent with the first refresh, so send it now and then the way back
    // (putp writes past ncurses' buffer), and have the next refresh repaint the whole screen.
    if (enter_ca_mode != nullptr && exit_ca_mode != nullptr) {
        refresh();
        putp(exit_ca_mode);
        std::fflush(stdout);
        clearok(curscr, TRUE);
    }
    enter_ca_mode = nullptr;
    exit_ca_mode = nullptr;
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(EscapeDelayMilliseconds);
    // Ctrl-S and Ctrl-Q are keys here, not flow control.
    termios mode{};
    if (::tcgetattr(STDIN_FILENO, &mode) == 0) {
        mode.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF));
        ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
        def_prog_mode();
    }
    if (has_colors()) {
        start_color();
        if (COLORS >= 16 && COLOR_PAIRS > 128) {
            m_state->Colours = ColourScheme::Sixteen;
        } else if (COLOR_PAIRS >= 64) {
            // 64 pairs are needed and pair 0 is reserved: light grey on black becomes pair 0.
            m_state->Colours = ColourScheme::EightWithBold;
            assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        }
        DefinePairs(m_state->Colours);
    }
    m_state->RepaintAll = true;
    if (haveShellModes) {
        m_crashRestore = std::make_unique<CrashRestore>(shellModes);
        KeepCrashBytes();
    }
}

// What a crash writes: attributes, colours, cursor and keypad as the shell had them, and the
// cursor below the screen, so that the shell's prompt comes on a line of its own.
void Terminal::KeepCrashBytes() {
    if (!m_crashRestore) return;
    std::string bytes;
    g_tputsBytes = &bytes;
    for (const char* capability : {exit_attribute_mode, orig_pair, cursor_normal, keypad_local}) {
        if (capability != nullptr) tputs(capability, 1, &KeepByte);
    }
    if (cursor_address != nullptr) tputs(tiparm(cursor_address, LINES - 1, 0), 1, &KeepByte);
    g_tputsBytes = nullptr;
    bytes += "\r\n";
    m_crashRestore->SetBytes(bytes);
}

void Terminal::Restore(const Screen* finalScreen, bool cursorHome) noexcept {
    if (!m_state || !m_state->Active) return;
    m_state->Active = false;
    endwin();
    // With colours on, endwin clears the terminal's last row in its default colours; the
    // frame's bottom line belongs there.
    if (finalScreen != nullptr && LargeEnough()) RedrawBottomRow(*finalScreen);
    if (cursorHome && cursor_address != nullptr) {
        // endwin leaves the cursor on the last row; the prompt belongs at the top, where the
        // program left it.
        putp(tiparm(cursor_address, 0, 0));
    }
    std::fflush(stdout);
    delscreen(m_state->Curses);
    m_state->Curses = nullptr;
    m_crashRestore.reset();
    m_signals.reset();
}

void Terminal::RedrawBottomRow(const Screen& screen) noexcept {
    const State& state = *m_state;
    const bool lastCellScrolls = auto_right_margin && !eat_newline_glitch;
    putp(tiparm(cursor_address, ScreenRows - 1, 0));
    int shownForeground = -1;
    int shownBackground = -1;
    for (int column = 1; column <= ScreenColumns; ++column) {
        if (column == ScreenColumns && lastCellScrolls) break;
        const Cell& cell = screen.At(ScreenRows, column);
        if (state.Colours != ColourScheme::None && set_a_foreground != nullptr &&
            set_a_background != nullptr &&
            (cell.Foreground != shownForeground || cell.Background != shownBackground)) {
            if (exit_attribute_mode != nullptr) putp(exit_attribute_mode);
            putp(tiparm(set_a_foreground, TerminalForeground(state.Colours, cell.Foreground)));
            if (DrawnBold(state.Colours, cell.Foreground) && enter_bold_mode != nullptr) {
                putp(enter_bold_mode);
            }
            putp(tiparm(set_a_background, AnsiForPcColour[cell.Background]));
            shownForeground = cell.Foreground;
            shownBackground = cell.Background;
        }
        const wchar_t glyph = state.Unicode ? static_cast<wchar_t>(UnicodeGlyph(cell.Character))
                                            : static_cast<wchar_t>(AsciiStandIn(cell.Character));
        char bytes[MB_LEN_MAX];
        std::mbstate_t conversion{};
        const std::size_t length = std::wcrtomb(bytes, glyph, &conversion);
        if (length != static_cast<std::size_t>(-1)) std::fwrite(bytes, 1, length, stdout);
    }
    if (exit_attribute_mode != nullptr) putp(exit_attribute_mode);
}

bool Terminal::LargeEnough() const { return LINES >= ScreenRows && COLS >= ScreenColumns; }

void Terminal::ShowSizeNotice() {
    if (m_state->NoticeShown) return;
    bkgdset(' ' | A_NORMAL);
    attrset(A_NORMAL);
    erase();
    char notice[160];
    std::snprintf(notice, sizeof notice, "vekmc1 needs a terminal of %dx%d; this one is %dx%d.",
                  ScreenColumns, ScreenRows, COLS, LINES);
    mvaddnstr(0, 0, notice, std::max(0, COLS - 1));
    // The whole terminal is cleared, not only what ncurses believes is on it: a terminal that
    // reflows its lines on a resize brings the shell's old text back beside the notice.
    clearok(curscr, TRUE);
    refresh();
    m_state->NoticeShown = true;
    m_state->RepaintAll = true;
}

void Terminal::Present(const Screen& screen) {
    State& state = *m_state;
    if (!state.Active) return;
    state.LastScreen = &screen;
    if (!LargeEnough()) {
        ShowSizeNotice();
        return;
    }
    state.NoticeShown = false;
    if (state.RepaintAll) {
        // Painted whole, the screen starts from a terminal cleared whole, so that nothing of
        // the shell's text stays to the right of the frame or below it on a larger terminal.
        erase();
        clearok(curscr, TRUE);
    }
    long long changed = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const Cell& cell = screen.At(row, column);
            Cell& shown =
                state.Shown[static_cast<std::size_t>((row - 1) * ScreenColumns + column - 1)];
            if (!state.RepaintAll && shown == cell) continue;
            shown = cell;
            ++changed;
            wchar_t glyph[2] = {state.Unicode ? static_cast<wchar_t>(UnicodeGlyph(cell.Character))
                                              : static_cast<wchar_t>(AsciiStandIn(cell.Character)),
                                L'\0'};
            attr_t attributes = A_NORMAL;
            const short pair = PairFor(state.Colours, cell.Foreground, cell.Background);
            if (DrawnBold(state.Colours, cell.Foreground)) attributes |= A_BOLD;
            if (state.Colours == ColourScheme::None && cell.Background != 0 &&
                cell.Background != 1) {
                attributes |= A_REVERSE;
            }
            cchar_t character{};
            setcchar(&character, glyph, attributes, pair, nullptr);
            // The bottom-right cell is written even though the cursor cannot move past it.
            mvwadd_wch(stdscr, row - 1, column - 1, &character);
        }
    }
    state.RepaintAll = false;
    const int visibility = screen.CursorVisible() ? 1 : 0;
    const bool cursorMoved = screen.CursorRow() != state.ShownCursorRow ||
                             screen.CursorColumn() != state.ShownCursorColumn;
    // A wait presents the screen at every wake; with nothing to show, ncurses is not asked to
    // look, which spares it a check for typed keys and a round of signal settings each time.
    if (changed > 0 || cursorMoved || visibility != state.ShownCursor) {
        if (visibility != state.ShownCursor) {
            curs_set(visibility);
            state.ShownCursor = visibility;
        }
        move(screen.CursorRow() - 1, screen.CursorColumn() - 1);
        state.ShownCursorRow = screen.CursorRow();
        state.ShownCursorColumn = screen.CursorColumn();
        refresh();
    }
    trace::Mark("paint", changed);
}

// Stopped from outside (SIGSTOP), the program never had the chance to give the terminal back,
// and the shell then took it for itself: line mode, its own keypad and cursor, its "Stopped"
// lines over the screen. Take the terminal over again, on the normal screen, and paint it whole.
void Terminal::Resume() {
    reset_prog_mode();
    if (keypad_xmit != nullptr) putp(keypad_xmit);
    if (meta_on != nullptr) putp(meta_on);
    const char* cursor = m_state->ShownCursor == 0 ? cursor_invisible : cursor_normal;
    if (cursor != nullptr) putp(cursor);
    std::fflush(stdout);
    Resize();
}

void Terminal::TakeSignalledChanges() {
    if (m_signals->TakeContinued()) {
        m_signals->TakeResize();  // the resume looks at the size as well
        Resume();
    } else if (m_signals->TakeResize()) {
        Resize();
    }
}

void Terminal::Resize() {
    winsize size{};
    // resizeterm queues a KEY_RESIZE of its own even when nothing changed, and ReadKey answers
    // that by coming here: called only for a real change, the two cannot chase each other.
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS)) {
        resizeterm(size.ws_row, size.ws_col);
        KeepCrashBytes();
    }
    clearok(curscr, TRUE);
    m_state->RepaintAll = true;
    m_state->NoticeShown = false;
    if (m_state->LastScreen != nullptr) Present(*m_state->LastScreen);
}

std::string Terminal::ReadKey() {
    State& state = *m_state;
    if (!state.Active) return {};
    TakeSignalledChanges();
    const TimePoint now = Clock::now();
    // Keys are looked for at every step of the program; a read from the terminal is made at
    // most once a millisecond unless a wait has just seen input.
    if (now < state.NextReadCheck) return {};
    for (;;) {
        wint_t value = 0;
        const int kind = wget_wch(stdscr, &value);
        if (kind == ERR) {
            state.NextReadCheck = now + EmptyReadInterval;
            return {};
        }
        if (kind == KEY_CODE_YES) {
            if (value == KEY_RESIZE) {
                Resize();
                continue;
            }
            if (const auto named = NamedKeyFor(static_cast<int>(value))) {
                trace::Mark("key", static_cast<long long>(value));
                return KeyTextFor(*named);
            }
            continue;
        }
        if (kind == OK && value == EscapeCharacter && DropEscapeSequence()) continue;
        if (std::string key = KeyTextFor(static_cast<char32_t>(value)); !key.empty()) {
            trace::Mark("key", static_cast<long long>(value));
            return key;
        }
    }
}

// A key whose sequence the terminal's description does not know comes from ncurses as ESC and
// then the rest of its bytes, which would be taken as keys: with TERM=vt100 in tmux, the tail
// of F10 opened menu choice 2 and typed "1~". The whole sequence is dropped instead: ESC [ to
// its final byte, or ESC O and one more. Any other ESC is the Escape key, and what follows it
// is put back: a key typed right after Escape stays a key.
bool Terminal::DropEscapeSequence() {
    wtimeout(stdscr, EscapeDelayMilliseconds);
    wint_t next = 0;
    auto read = [&] { return wget_wch(stdscr, &next); };
    auto putBack = [&](int kind) {
        if (kind == KEY_CODE_YES) {
            ungetch(static_cast<int>(next));
        } else if (kind == OK) {
            unget_wch(static_cast<wchar_t>(next));
        }
    };
    bool dropped = true;
    int kind = read();
    if (kind != OK || (next != '[' && next != 'O')) {
        putBack(kind);
        dropped = false;
    } else if (next == '[') {
        // Parameters and intermediates (0x20 to 0x3F), then one final byte (0x40 to 0x7E).
        for (int count = 0; count < LongestEscapeSequence; ++count) {
            kind = read();
            if (kind == OK && next >= 0x20 && next <= 0x3F) continue;
            if (kind != OK || next < 0x20 || next > 0x7E) putBack(kind);
            break;
        }
    } else if (next == 'O') {
        kind = read();
        if (kind != OK || next < 0x20 || next > 0x7E) putBack(kind);
    }
    nodelay(stdscr, TRUE);
    return dropped;
}

void Terminal::Wait(TimePoint deadline, int otherDescriptor) {
    if (!m_state->Active) return;
    const auto remaining = deadline - Clock::now();
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    const int timeout = static_cast<int>(std::clamp<long long>(milliseconds, 0, 1000));
    // A negative descriptor is left out by poll.
    std::array<pollfd, 3> descriptors = {pollfd{STDIN_FILENO, POLLIN, 0},
                                         pollfd{m_signals->WakeDescriptor(), POLLIN, 0},
                                         pollfd{otherDescriptor, POLLIN, 0}};
    ::poll(descriptors.data(), descriptors.size(), timeout);
    if ((descriptors[1].revents & POLLIN) != 0) m_signals->DrainWakeUps();
    // A terminal that has gone away ends the program as a hang-up would.
    if ((descriptors[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) m_state->HungUp = true;
    m_state->NextReadCheck = {};
    TakeSignalledChanges();
}

void Terminal::Bell() {
    if (m_state->Active) beep();
}

bool Terminal::TakeStopRequest() { return m_signals && m_signals->TakeStopRequest(); }

// What ncurses' own handler of Ctrl-Z would do, on the program thread: the shell's terminal
// settings back, the stop as its default action, and on the continue the terminal taken over
// again. A process that the stop cannot reach (one of an orphaned group) goes straight on.
void Terminal::StopHere() {
    if (!m_state->Active) return;
    endwin();
    std::fflush(stdout);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    struct sigaction taken {};
    ::sigaction(SIGTSTP, &standard, &taken);
    ::kill(::getpid(), SIGTSTP);  // stopped here until continued
    ::sigaction(SIGTSTP, &taken, nullptr);
    m_signals->TakeContinued();
    m_signals->TakeResize();
    Resume();
}

int Terminal::PendingSignal() const {
    if (m_signals && m_signals->TerminatingSignal() != 0) return m_signals->TerminatingSignal();
    return m_state->HungUp ? SIGHUP : 0;
}

}  // namespace devices
