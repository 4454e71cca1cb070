#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "practice/progress.h"

namespace practice {

// Block glyphs and colour for a UTF-8 terminal; plain ASCII without colour otherwise.
struct ReportStyle {
    bool Unicode = false;
    bool Colour = false;
    int Columns = 0;  // the terminal's width, which the chart and the bars fit; 0: no limit
};

// The lesson reached, sessions and practice time; a chart of the accuracy of the last 30
// sessions with the 90% line; each character's accuracy over its last 200 attempts, weakest
// first; the most frequent confusions.
std::string ProgressReport(const History& history, ReportStyle style);

struct PrintedReport {
    std::string Output;  // for standard output
    std::string Note;    // for standard error; empty when there is nothing to say
    int Status = 0;      // 1 when the file is there but cannot be read
};
// What a drill adds to the report: it is handed the file's lines of the drills' kinds as the
// file is read, then writes its part, empty when it has nothing to show.
struct ReportPart {
    OtherLines Take;
    std::function<std::string(ReportStyle)> Write;
};

// The report on the progress file in the folder, or the one line that says there is none yet;
// the part after copy practice's, or alone when there is no copy practice session.
PrintedReport ReportOnProgress(const std::filesystem::path& folder, ReportStyle style,
                               const ReportPart* part = nullptr);

}  // namespace practice
