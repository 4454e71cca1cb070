#pragma once

#include <filesystem>
#include <string>

#include "drills/best_scores.h"

namespace drills {

// The best races are kept beside the progress file, in the state folder.
std::filesystem::path BestScoresFile(const std::filesystem::path& folder);

struct ReadBest {
    BestScores Scores;
    std::string Problem;  // the file is there but cannot be read; empty when it was read or none
};
// A file that is not there is an empty table; one that is not a regular file, or cannot be
// read, gives its reason, and must not then be written over.
ReadBest ReadBestScores(const std::filesystem::path& file);

// Writes the whole table beside the file, syncs it and puts it in place, so that a failure at
// any point leaves the file as it was. Makes the folder as needed. Gives the reason when the
// table was not kept, empty when it was.
std::string WriteBestScores(const std::filesystem::path& folder, const BestScores& scores);

}  // namespace drills
