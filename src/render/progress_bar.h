#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace render {

// A one-line progress bar for standard error while a render runs: the part done, the time
// since the start and the time left. It is drawn only on a terminal, first once the render
// has run a little while (a short one shows nothing), and then at most ten times a second,
// each time fitted to the terminal's width then, so that it never wraps onto a new line.
class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;

    // Draws onto the stream only when it is a terminal.
    explicit ProgressBar(std::FILE* stream);
    // For the tests: draws onto any stream, as wide as columns says.
    ProgressBar(std::FILE* stream, Clock::time_point start, bool terminal,
                std::function<int()> columns);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // done: the part done, 0 to 1, when it is known; otherwise the line shows the audio
    // rendered so far.
    void Update(std::optional<double> done, double audioSeconds, Clock::time_point now);
    void Update(std::optional<double> done, double audioSeconds) {
        Update(done, audioSeconds, Clock::now());
    }
    // Takes the bar away, leaving the line empty.
    void Clear();

    // The line as drawn, without the carriage return that starts it: at most columns - 1
    // characters, the bar shorter and the times fewer where the full line would not fit.
    static std::string Line(std::optional<double> done, double audioSeconds, double elapsed,
                            int columns);

private:
    std::FILE* m_stream;
    bool m_terminal;
    Clock::time_point m_start;
    std::function<int()> m_columns;
    std::optional<Clock::time_point> m_lastDrawn;
    std::size_t m_width = 0;  // of the line drawn last
};

}  // namespace render
