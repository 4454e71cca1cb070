#include "render/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace render {

namespace {

constexpr auto FirstDrawing = std::chrono::milliseconds(500);
constexpr auto BetweenDrawings = std::chrono::milliseconds(100);
constexpr int BarCells = 30;
constexpr int FewestBarCells = 10;
constexpr int UsualColumns = 80;

std::string Duration(double seconds) {
    const auto whole = static_cast<long long>(std::max(0.0, std::round(seconds)));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

// The columns of the terminal the stream is on, or the usual 80 when it does not say.
int ColumnsOf(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return UsualColumns;
}

struct Layout {
    std::string Before;  // up to the bar
    std::string After;   // from the bar's end
    int FewestCells;     // 0: no bar at all
};

// The first of the layouts, most telling first, that fits into room characters; the last one
// cut to the room when none does.
std::string Fit(const std::vector<Layout>& layouts, double part, std::size_t room) {
    for (const Layout& layout : layouts) {
        const std::size_t text = layout.Before.size() + layout.After.size();
        if (layout.FewestCells == 0) {
            if (text <= room) return layout.Before + layout.After;
            continue;
        }
        if (text + static_cast<std::size_t>(layout.FewestCells) > room) continue;
        const int cells = static_cast<int>(std::min<std::size_t>(BarCells, room - text));
        const auto filled = static_cast<int>(part * cells);
        return layout.Before + std::string(static_cast<std::size_t>(filled), '#') +
               std::string(static_cast<std::size_t>(cells - filled), '-') + layout.After;
    }
    const Layout& last = layouts.back();
    std::string cut = (last.Before + last.After).substr(0, room);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut;
}

}  // namespace

ProgressBar::ProgressBar(std::FILE* stream)
    : ProgressBar(stream, Clock::now(), ::isatty(::fileno(stream)) == 1,
                  [stream] { return ColumnsOf(stream); }) {}

ProgressBar::ProgressBar(std::FILE* stream, Clock::time_point start, bool terminal,
                         std::function<int()> columns)
    : m_stream(stream), m_terminal(terminal), m_start(start), m_columns(std::move(columns)) {}

ProgressBar::~ProgressBar() { Clear(); }

std::string ProgressBar::Line(std::optional<double> done, double audioSeconds, double elapsed,
                              int columns) {
    // The last column is left free: a line that fills it would wrap on some terminals.
    const auto room = static_cast<std::size_t>(std::max(columns - 1, 0));
    const std::string spent = Duration(elapsed) + " elapsed";
    if (!done) {
        const std::string sound = Duration(audioSeconds) + " of sound";
        return Fit({{"Rendering: " + sound + ", " + spent, "", 0},
                    {"Rendering: " + sound, "", 0},
                    {sound, "", 0}},
                   0.0, room);
    }
    const double part = std::clamp(*done, 0.0, 1.0);
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(part * 100.0));
    const std::string left = part > 0.0 ? Duration(elapsed * (1.0 - part) / part) + " left" : "";
    const std::string times = left.empty() ? spent : spent + ", " + left;
    const std::string shortTimes = left.empty() ? "" : "  " + left;
    return Fit({{"Rendering [", std::string("] ") + percent + "  " + times, FewestBarCells},
                {"Rendering [", std::string("] ") + percent + shortTimes, FewestBarCells},
                {"Rendering [", std::string("] ") + percent, FewestBarCells},
                {"[", std::string("] ") + percent, 1},
                {percent, "", 0}},
               part, room);
}

void ProgressBar::Update(std::optional<double> done, double audioSeconds, Clock::time_point now) {
    if (!m_terminal || now - m_start < FirstDrawing) return;
    if (m_lastDrawn && now - *m_lastDrawn < BetweenDrawings) return;
    m_lastDrawn = now;
    const int columns = m_columns();
    const std::string line =
        Line(done, audioSeconds, std::chrono::duration<double>(now - m_start).count(), columns);
    // A shorter line than the last is padded, so no end of the old one stays behind; never
    // into the last column, where the padding itself would wrap.
    const std::size_t room = static_cast<std::size_t>(std::max(columns - 1, 0));
    const std::size_t width = std::max(line.size(), std::min(m_width, room));
    std::fprintf(m_stream, "\r%-*s", static_cast<int>(width), line.c_str());
    std::fflush(m_stream);
    m_width = line.size();
}

void ProgressBar::Clear() {
    if (m_width == 0) return;
    std::fprintf(m_stream, "\r%*s\r", static_cast<int>(m_width), "");
    std::fflush(m_stream);
    m_width = 0;
}

}  // namespace render
