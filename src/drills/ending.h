#pragma once

#include <string>

namespace drills {

// Joins the ending the program was already on its way to with what a drill has to add.
struct Ending {
    int Status = 0;
    std::string Report;

    void Add(int status, const std::string& line) {
        if (status != 0) Status = status;
        if (line.empty()) return;
        if (!Report.empty()) Report += '\n';
        Report += line;
    }
};

}  // namespace drills
