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

#include "console/code_page.h"
#include "console/key_mapping.h"
#include "console/screen_diff.h"
#include "console/setup_error.h"
#include "console/terminal_input.h"
#include "console/trace.h"
#include "devices/crash_restore.h"
#include "devices/signal_watch.h"

namespace devices {

using namespace console;

namespace {

constexpr int EscapeDelayMilliseconds = 25;
constexpr auto EscapeDelay = std::chrono::milliseconds(EscapeDelayMilliseconds);
// What one look at the keys reads at most when none of it is a key (a long string the
// terminal sends, which is dropped): the program gets its turn in between.
constexpr int MostCharactersPerLook = 1024;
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

struct CursesKey {
    int Code;
    NamedKey Key;
};
constexpr std::array<CursesKey, 12> CursesKeys = {{{KEY_HOME, NamedKey::Home},
                                                   {KEY_UP, NamedKey::Up},
                                                   {KEY_PPAGE, NamedKey::PageUp},
                                                   {KEY_LEFT, NamedKey::Left},
                                                   {KEY_RIGHT, NamedKey::Right},
                                                   {KEY_END, NamedKey::End},
                                                   {KEY_DOWN, NamedKey::Down},
                                                   {KEY_NPAGE, NamedKey::PageDown},
                                                   {KEY_IC, NamedKey::Insert},
                                                   {KEY_DC, NamedKey::Delete},
                                                   {KEY_BACKSPACE, NamedKey::Backspace},
                                                   {KEY_ENTER, NamedKey::Enter}}};

std::optional<NamedKey> NamedKeyFor(int code) {
    if (code >= KEY_F(1) && code <= KEY_F(12)) return static_cast<NamedKey>(code - KEY_F(1));
    for (const CursesKey& key : CursesKeys) {
        if (key.Code == code) return key.Key;
    }
    return std::nullopt;
}

// The number a key is stamped with in the trace: a character's own, or the code ncurses gives
// a named key, whether ncurses or the program's own parser recognised it.
long long TraceNumber(const TerminalKey& key) {
    if (const auto* character = std::get_if<char32_t>(&key)) return *character;
    const NamedKey named = std::get<NamedKey>(key);
    if (named <= NamedKey::F12) return KEY_F(1) + static_cast<int>(named);
    for (const CursesKey& each : CursesKeys) {
        if (each.Key == named) return each.Code;
    }
    return 0;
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
    ScreenUse Use = ScreenUse::Alternate;
    bool Unicode = false;
    ColourScheme Colours = ColourScheme::None;
    Screen Shown;  // what the terminal shows, unless it is to be painted whole
    bool RepaintAll = true;
    bool NoticeShown = false;
    const Screen* LastScreen = nullptr;
    TimePoint NextReadCheck{};
    TerminalInput Input;
    TimePoint SequenceDeadline{};  // an Escape or a sequence under way ends here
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

void Terminal::TakeOver(ScreenUse use) {
    std::setlocale(LC_ALL, "");
    m_state->Use = use;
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
    if (use == ScreenUse::Normal) StayOnTheNormalScreen();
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

// What the trainer leaves must stay visible after it ends: undo the switch to the alternate
// screen that newterm queued, and keep ncurses from repeating it. The switch is only sent with
// the first refresh, so send it now and then the way back (putp writes past ncurses' buffer),
// and have the next refresh repaint the whole screen.
void Terminal::StayOnTheNormalScreen() {
    if (enter_ca_mode != nullptr && exit_ca_mode != nullptr) {
        refresh();
        putp(exit_ca_mode);
        std::fflush(stdout);
        clearok(curscr, TRUE);
    }
    enter_ca_mode = nullptr;
    exit_ca_mode = nullptr;
}

// What a crash writes: attributes, colours, cursor and keypad as the shell had them. On the
// alternate screen, then the way back to the shell's screen, and nothing after it; on the
// normal screen, the cursor below the screen, so that the shell's prompt comes on a line of
// its own.
void Terminal::KeepCrashBytes() {
    if (!m_crashRestore) return;
    std::string bytes;
    g_tputsBytes = &bytes;
    for (const char* capability : {exit_attribute_mode, orig_pair, cursor_normal, keypad_local}) {
        if (capability != nullptr) tputs(capability, 1, &KeepByte);
    }
    if (exit_ca_mode != nullptr) {
        tputs(exit_ca_mode, 1, &KeepByte);
    } else {
        if (cursor_address != nullptr) tputs(tiparm(cursor_address, LINES - 1, 0), 1, &KeepByte);
        bytes += "\r\n";
    }
    g_tputsBytes = nullptr;
    m_crashRestore->SetBytes(bytes);
}

void Terminal::Restore(const Screen* finalScreen, bool cursorHome) noexcept {
    if (!m_state || !m_state->Active) return;
    m_state->Active = false;
    // On the alternate screen, endwin's last word is the way back to the shell's screen.
    endwin();
    if (m_state->Use == ScreenUse::Alternate) {
        finalScreen = nullptr;
        cursorHome = false;
    }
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
    const ScreenChanges changes = DiffScreens(state.RepaintAll ? nullptr : &state.Shown, screen);
    if (state.RepaintAll) {
        // Painted whole, the screen starts from a terminal cleared whole, so that nothing of
        // the shell's text stays to the right of the frame or below it on a larger terminal.
        erase();
        clearok(curscr, TRUE);
    }
    for (const ChangedRun& run : changes.Runs) DrawRun(screen, run);
    state.RepaintAll = false;
    // A wait presents the screen at every wake; with nothing to show, ncurses is not asked to
    // look, which spares it a check for typed keys and a round of signal settings each time.
    if (!changes.Empty()) {
        if (changes.CursorShownOrHidden) curs_set(screen.CursorVisible() ? 1 : 0);
        move(screen.CursorRow() - 1, screen.CursorColumn() - 1);
        refresh();
        state.Shown = screen;
    }
    trace::Mark("paint", changes.Cells());
}

// The thin layer under the diff: the run's cells, each in its colours, into ncurses' screen.
void Terminal::DrawRun(const Screen& screen, const ChangedRun& run) {
    const State& state = *m_state;
    for (int column = run.FirstColumn; column < run.FirstColumn + run.Length; ++column) {
        const Cell& cell = screen.At(run.Row, column);
        wchar_t glyph[2] = {state.Unicode ? static_cast<wchar_t>(UnicodeGlyph(cell.Character))
                                          : static_cast<wchar_t>(AsciiStandIn(cell.Character)),
                            L'\0'};
        attr_t attributes = A_NORMAL;
        const short pair = PairFor(state.Colours, cell.Foreground, cell.Background);
        if (DrawnBold(state.Colours, cell.Foreground)) attributes |= A_BOLD;
        if (state.Colours == ColourScheme::None && cell.Background != 0 && cell.Background != 1) {
            attributes |= A_REVERSE;
        }
        cchar_t character{};
        setcchar(&character, glyph, attributes, pair, nullptr);
        // The bottom-right cell is written even though the cursor cannot move past it.
        mvwadd_wch(stdscr, run.Row - 1, column - 1, &character);
    }
}

// Stopped from outside (SIGSTOP), the program never had the chance to give the terminal back,
// and the shell then took it for itself: line mode, its own keypad and cursor, its "Stopped"
// lines over the screen. Take the terminal over again, on the screen the program draws on, and
// paint it whole. A stop by Ctrl-Z comes back here too, through StopHere, which gave the
// terminal back itself before the stop.
void Terminal::Resume() {
    reset_prog_mode();
    if (keypad_xmit != nullptr) putp(keypad_xmit);
    if (meta_on != nullptr) putp(meta_on);
    const char* cursor = m_state->Shown.CursorVisible() ? cursor_normal : cursor_invisible;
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
    for (int count = 0; count < MostCharactersPerLook; ++count) {
        while (state.Input.HasKey()) {
            const TerminalKey key = state.Input.TakeKey();
            if (std::string text = KeyTextFor(key); !text.empty()) {
                trace::Mark("key", TraceNumber(key));
                return text;
            }
        }
        wint_t value = 0;
        const int kind = wget_wch(stdscr, &value);
        if (kind == ERR) {
            if (state.Input.Waiting() && Clock::now() >= state.SequenceDeadline) {
                state.Input.TimeOut();
                continue;
            }
            state.NextReadCheck = now + EmptyReadInterval;
            return {};
        }
        if (kind == KEY_CODE_YES) {
            if (value == KEY_RESIZE) {
                Resize();
            } else if (const auto named = NamedKeyFor(static_cast<int>(value))) {
                state.Input.Take(*named);
            }
            continue;
        }
        // ncurses hands over whole what the terminal's description knows; what it does not
        // know comes as ESC and then the rest of its bytes, which the parser takes whole.
        state.Input.Take(static_cast<char32_t>(value));
        if (state.Input.Waiting()) state.SequenceDeadline = Clock::now() + EscapeDelay;
    }
    return {};
}

void Terminal::Wait(TimePoint deadline, int otherDescriptor) {
    if (!m_state->Active) return;
    // An Escape or a sequence under way ends with a pause of the escape delay.
    if (m_state->Input.Waiting()) deadline = std::min(deadline, m_state->SequenceDeadline);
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
