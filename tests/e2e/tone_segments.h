#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/wav_analysis.h"

namespace e2e {

// One keyed tone of a recording, its edges in fractional samples: from where its rise leaves
// silence to where its fall reaches silence again.
struct ToneSegment {
    double Start;
    double End;
    double Frequency;
};

inline std::vector<ToneSegment> FindToneSegments(const std::filesystem::path& path) {
    std::vector<ToneSegment> segments;
    for (const analysis::Tone& tone : analysis::FindTones(analysis::ReadWav(path.string()))) {
        segments.push_back({tone.RiseStart, tone.FallEnd, tone.Frequency});
    }
    return segments;
}

inline std::string DescribeSegments(const std::vector<ToneSegment>& segments,
                                    double samplesPerTick) {
    std::string text = "\ntones found (start, length, gap after, in ticks; frequency):\n";
    for (std::size_t k = 0; k < segments.size(); ++k) {
        char line[160];
        const double gap = k + 1 < segments.size()
                               ? (segments[k + 1].Start - segments[k].End) / samplesPerTick
                               : 0;
        std::snprintf(
            line, sizeof line, "  %8.3f %7.3f %7.3f  %.1f Hz\n", segments[k].Start / samplesPerTick,
            (segments[k].End - segments[k].Start) / samplesPerTick, gap, segments[k].Frequency);
        text += line;
    }
    return text;
}

}  // namespace e2e
