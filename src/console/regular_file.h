#pragma once

#include <string>
#include <string_view>

namespace console {

inline constexpr std::string_view NotARegularFile = "not a regular file";

// Opens the file at path for writing from its start, creating it when it is not there, for a
// recording or a log. Only a regular file is taken, and the open never waits: a named pipe
// without a reader would hold a plain open until someone reads it, and one with a reader, a
// device or a folder is no file to record into. Gives the descriptor, which the caller hands at
// once to its owner; or -1, with whyNot saying why (NotARegularFile, or the system's reason).
int OpenRegularFileForWriting(const std::string& path, std::string& whyNot);

}  // namespace console
