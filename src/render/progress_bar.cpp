#include "render/progress_bar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace render {

namespace {

constexpr auto FirstDrawing = std::chrono::milliseconds(500);
constexpr auto BetweenDrawings = std::chrono::milliseconds(100);
constexpr int BarCells = 30;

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

}  // namespace

ProgressBar::ProgressBar(std::FILE* stream)
    : ProgressBar(stream, Clock::now(), ::isatty(::fileno(stream)) == 1) {}

ProgressBar::ProgressBar(std::FILE* stream, Clock::time_point start, bool terminal)
    : m_stream(stream), m_terminal(terminal), m_start(start) {}

ProgressBar::~ProgressBar() { Clear(); }

std::string ProgressBar::Line(std::optional<double> done, double audioSeconds, double elapsed) {
    if (!done) {
        return "Rendering: " + Duration(audioSeconds) + " of sound, " + Duration(elapsed) +
               " elapsed";
    }
    const double part = std::clamp(*done, 0.0, 1.0);
    const auto filled = static_cast<int>(part * BarCells);
    std::string line = "Rendering [" + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(BarCells - filled), '-') + "] ";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(part * 100.0));
    line += percent;
    line += "  " + Duration(elapsed) + " elapsed";
    if (part > 0.0) line += ", " + Duration(elapsed * (1.0 - part) / part) + " left";
    return line;
}

void ProgressBar::Update(std::optional<double> done, double audioSeconds, Clock::time_point now) {
    if (!m_terminal || now - m_start < FirstDrawing) return;
    if (m_lastDrawn && now - *m_lastDrawn < BetweenDrawings) return;
    m_lastDrawn = now;
    const std::string line =
        Line(done, audioSeconds, std::chrono::duration<double>(now - m_start).count());
    // A shorter line than the last is padded, so no end of the old one stays behind.
    const std::size_t width = std::max(line.size(), m_width);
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
