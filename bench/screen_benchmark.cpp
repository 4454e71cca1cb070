// Screen writes, and the presenter's cost: Terminal::Present takes the diff of the screen and
// what the terminal shows (DiffScreens, measured alone as well) and sends only the cells that
// changed. It runs here on a pseudo-terminal whose other end is read and thrown away, so the
// figures include ncurses' own work.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "console/screen.h"
#include "console/screen_diff.h"
#include "devices/terminal.h"

namespace {

using console::Screen;

void FillLikeTheMenu(Screen& screen) {
    screen.SetColours(11, 1);
    screen.Clear();
    for (int row = 1; row <= 24; ++row) {
        screen.MoveCursor(row, 2);
        screen.Write("1) Change characters into Morse-Code    [A] 1 - Min      [F] 1 - Min ....");
    }
}

void WriteLines(benchmark::State& state) {
    Screen screen;
    const std::string line(78, 'X');
    int row = 1;
    for (auto _ : state) {
        screen.MoveCursor(row, 2);
        screen.Write(line);
        row = row % 24 + 1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(WriteLines);

// Two screens that differ in no cell, in one, or in every one, as the presentations below.
void MakeScreens(std::int64_t changes, Screen& first, Screen& second) {
    FillLikeTheMenu(first);
    FillLikeTheMenu(second);
    if (changes >= 2000) {
        second.SetColours(14, 4);
        second.Clear();
    } else if (changes == 1) {
        second.MoveCursor(12, 24);
        second.Write("X");
    }
}

// The pure diff alone, two screens in and the changes out, with no terminal.
void DiffTwoScreens(benchmark::State& state) {
    Screen first;
    Screen second;
    MakeScreens(state.range(0), first, second);
    for (auto _ : state) {
        console::ScreenChanges changes = console::DiffScreens(&first, second);
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(DiffTwoScreens)->Arg(0)->Arg(1)->Arg(2000);

// Stands a pseudo-terminal of 80 by 25 in for standard input and output while it lives, and
// counts what the program sends to it.
class PseudoTerminal {
public:
    PseudoTerminal() {
        winsize size{};
        size.ws_row = console::ScreenRows;
        size.ws_col = console::ScreenColumns;
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, &size) != 0) return;
        std::fflush(stdout);
        m_savedInput = ::dup(STDIN_FILENO);
        m_savedOutput = ::dup(STDOUT_FILENO);
        ::dup2(m_slave, STDIN_FILENO);
        ::dup2(m_slave, STDOUT_FILENO);
        ::setenv("TERM", "xterm-256color", 0);
        m_reader = std::thread([this] {
            char buffer[65536];
            for (;;) {
                const ssize_t count = ::read(m_master, buffer, sizeof buffer);
                if (count <= 0) break;
                m_bytes.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
            }
        });
    }
    ~PseudoTerminal() {
        if (m_master < 0) return;
        std::fflush(stdout);
        ::dup2(m_savedInput, STDIN_FILENO);
        ::dup2(m_savedOutput, STDOUT_FILENO);
        ::close(m_savedInput);
        ::close(m_savedOutput);
        ::close(m_slave);
        ::close(m_master);  // ends the reader
        m_reader.join();
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Ready() const { return m_master >= 0; }
    std::uint64_t Bytes() const { return m_bytes.load(std::memory_order_relaxed); }

private:
    int m_master = -1;
    int m_slave = -1;
    int m_savedInput = -1;
    int m_savedOutput = -1;
    std::atomic<std::uint64_t> m_bytes{0};
    std::thread m_reader;
};

// changes: 0 presents an unchanged screen (what every wait does), 1 a single changed cell
// (a spacing key's highlight is a few of these), 2000 every cell.
void Present(benchmark::State& state) {
    const auto changes = state.range(0);
    PseudoTerminal pty;
    if (!pty.Ready()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::uint64_t before = 0;
    {
        devices::Terminal terminal;
        terminal.TakeOver();
        Screen first;
        Screen second;
        MakeScreens(changes, first, second);
        terminal.Present(first);
        before = pty.Bytes();
        bool flip = false;
        for (auto _ : state) {
            terminal.Present(flip ? first : second);
            flip = !flip;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.counters["bytes_per_present"] = benchmark::Counter(
            static_cast<double>(pty.Bytes() - before) / static_cast<double>(state.iterations()));
        terminal.Restore(nullptr, false);
    }
}
BENCHMARK(Present)->Arg(0)->Arg(1)->Arg(2000);

}  // namespace
