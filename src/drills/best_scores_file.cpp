#include "drills/best_scores_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "console/descriptor.h"
#include "console/program_error.h"
#include "console/whole_file.h"
#include "practice/progress_file.h"

namespace drills {

namespace {

using console::Descriptor;

// Far longer than twenty lines of scores: a file past it is not one the program wrote.
constexpr std::size_t LongestFile = 64 * 1024;

std::string Reason(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + practice::Quoted(path) + ": " + std::strerror(error);
}

// The reason when the bytes could not all be written, empty when they were.
std::string WriteAll(int descriptor, std::string_view bytes, const std::filesystem::path& file) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Reason("cannot write", file, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

void SyncFolder(const std::filesystem::path& folder) {
    Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.Get() >= 0) ::fsync(descriptor.Get());
}

}  // namespace

std::filesystem::path BestScoresFile(const std::filesystem::path& folder) {
    return folder / "race-scores";
}

ReadBest ReadBestScores(const std::filesystem::path& file) {
    ReadBest result;
    // Not blocking, so that a named pipe put in its place cannot hold the drill up.
    Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (descriptor.Get() < 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            result.Problem = Reason("cannot open", file, errno);
        return result;
    }
    struct stat status {};
    if (::fstat(descriptor.Get(), &status) != 0) {
        result.Problem = Reason("cannot look at", file, errno);
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.Problem = "cannot read " + practice::Quoted(file) + ": not a regular file";
        return result;
    }
    std::string text(LongestFile + 1, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t count = ::read(descriptor.Get(), text.data() + length, text.size() - length);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            result.Problem = Reason("cannot read", file, errno);
            return result;
        }
        length += static_cast<std::size_t>(count);
    }
    if (length > LongestFile) {
        result.Problem = "cannot read " + practice::Quoted(file) + ": too long to be the scores";
        return result;
    }
    text.resize(length);
    result.Scores = BestScores::Parse(text);
    return result;
}

std::string WriteBestScores(const std::filesystem::path& folder, const BestScores& scores) {
    if (folder.empty()) return "there is no home folder (" + std::string(practice::NoHome) + ")";
    if (std::string problem = practice::MakeFolders(folder); !problem.empty()) return problem;
    const std::filesystem::path file = BestScoresFile(folder);
    try {
        console::WholeFile whole(file.string());
        if (std::string problem = WriteAll(whole.Descriptor(), scores.Text(), file);
            !problem.empty()) {
            return problem;
        }
        if (::fsync(whole.Descriptor()) != 0) return Reason("cannot write", file, errno);
        whole.PutInPlace();
    } catch (const console::ProgramError& error) {
        return error.Cause;
    }
    SyncFolder(folder);
    return {};
}

}  // namespace drills
