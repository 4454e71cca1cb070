#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "practice/progress.h"

namespace practice {

// The folder the progress is kept in: VEKMC1_STATE, else $XDG_STATE_HOME/vekmc1, else
// ~/.local/state/vekmc1; a relative XDG_STATE_HOME or HOME is ignored. Empty when none of them
// can be worked out (no home folder).
std::filesystem::path ProgressFolderFrom(const char* state, const char* stateHome,
                                         const char* home);
std::filesystem::path ProgressFolder();  // from the environment
// Why there is no folder, for the line that says so; short enough for the results screen.
inline constexpr std::string_view NoHome = "HOME unset or relative; set VEKMC1_STATE";
std::filesystem::path ProgressFile(const std::filesystem::path& folder);

struct ReadProgress {
    bool Found = false;   // the file exists
    History Kept;         // what could be read of it
    std::string Problem;  // why it could not be read at all; empty when it could
};
// The lines of the drills' kinds are handed to others as they are read.
ReadProgress ReadProgressFile(const std::filesystem::path& file, const OtherLines& others = {});

// Makes each missing folder of the path, private to its owner, as state folders are. Gives the
// reason when the folder cannot be made or used, empty when it can.
std::string MakeFolders(const std::filesystem::path& folder);

// Appends one line with a single write and syncs it; the file is never rewritten, so a failure
// costs at most this line. A line torn by an earlier failure is ended first, so that it stays
// a line of its own. Makes the folder (and the header, for a new file) as needed. Gives the
// reason when the line was not kept, empty when it was.
std::string AppendProgressLine(const std::filesystem::path& folder, std::string_view line);

// A path for a message, in quotes, its control characters escaped so that they cannot act on
// the terminal the message is printed on.
std::string Quoted(const std::filesystem::path& path);

// "1 line of 'FILE' could not be read and was skipped", for the note after a session.
std::string UnreadableNote(const std::filesystem::path& file, int lines);

}  // namespace practice
