#include "practice/progress_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/descriptor.h"
#include "console/printable.h"

namespace practice {

namespace {

using console::Descriptor;

std::string Reason(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + Quoted(path) + ": " + std::strerror(error);
}

bool Given(const char* value) { return value != nullptr && *value != '\0'; }

void SyncFolder(const std::filesystem::path& folder) {
    Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.Get() >= 0) ::fsync(descriptor.Get());
}

}  // namespace

std::string Quoted(const std::filesystem::path& path) {
    return "'" + console::Printable(path.string()) + "'";
}

std::filesystem::path ProgressFolderFrom(const char* state, const char* stateHome,
                                         const char* home) {
    if (Given(state)) return state;
    // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
    if (Given(stateHome) && *stateHome == '/') return std::filesystem::path(stateHome) / "vekmc1";
    // A relative HOME likewise, or the file would go wherever the program was started.
    if (Given(home) && *home == '/')
        return std::filesystem::path(home) / ".local" / "state" / "vekmc1";
    return {};
}

std::filesystem::path ProgressFolder() {
    return ProgressFolderFrom(std::getenv("VEKMC1_STATE"), std::getenv("XDG_STATE_HOME"),
                              std::getenv("HOME"));
}

std::filesystem::path ProgressFile(const std::filesystem::path& folder) {
    return folder / "progress";
}

std::string MakeFolders(const std::filesystem::path& folder) {
    std::filesystem::path built;
    for (const std::filesystem::path& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return Reason("cannot make the folder", built, errno);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) return Reason("cannot reach", folder, errno);
    if (!S_ISDIR(status.st_mode)) return Reason("cannot use", folder, ENOTDIR);
    return {};
}

ReadProgress ReadProgressFile(const std::filesystem::path& file, const OtherLines& others) {
    ReadProgress result;
    Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (descriptor.Get() < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            result.Found = true;
            result.Problem = Reason("cannot open", file, errno);
        }
        return result;
    }
    result.Found = true;
    // Read as it comes, a block at a time: however long the file, only the block, a line and
    // what the figures keep are held.
    HistoryReader reader(others);
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t count = ::read(descriptor.Get(), block.data(), block.size());
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            result.Problem = Reason("cannot read", file, errno);
            return result;
        }
        reader.Take(std::string_view(block.data(), static_cast<std::size_t>(count)));
    }
    result.Kept = reader.Finish();
    return result;
}

std::string AppendProgressLine(const std::filesystem::path& folder, std::string_view line) {
    if (folder.empty()) return "there is no home folder (" + std::string(NoHome) + ")";
    if (std::string problem = MakeFolders(folder); !problem.empty()) return problem;
    const std::filesystem::path file = ProgressFile(folder);
    Descriptor descriptor(
        ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
    if (descriptor.Get() < 0) return Reason("cannot open", file, errno);
    struct stat status {};
    if (::fstat(descriptor.Get(), &status) != 0) return Reason("cannot look at", file, errno);
    const bool regular = S_ISREG(status.st_mode);
    const off_t size = regular ? status.st_size : 0;
    std::string bytes;
    if (regular && size == 0) {
        bytes = std::string(ProgressHeader) + '\n';
    } else if (regular) {
        char last = '\n';
        if (::pread(descriptor.Get(), &last, 1, size - 1) == 1 && last != '\n') bytes = "\n";
    }
    bytes += line;
    ssize_t written = -1;
    do {
        written = ::write(descriptor.Get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(bytes.size())) {
        // A short write is what a full disk gives: the rest is lost, so take the part back.
        const int error = written < 0 ? errno : ENOSPC;
        if (regular && ::ftruncate(descriptor.Get(), size) != 0) {
            // Nothing more can be done; the torn line is skipped when the file is read.
        }
        return Reason("cannot write", file, error);
    }
    if (::fsync(descriptor.Get()) != 0 && errno != EINVAL && errno != EROFS) {
        return Reason("cannot write", file, errno);
    }
    if (descriptor.Close() != 0) return Reason("cannot write", file, errno);
    if (regular && size == 0) SyncFolder(folder);
    return {};
}

std::string UnreadableNote(const std::filesystem::path& file, int lines) {
    return std::to_string(lines) + (lines == 1 ? " line of " : " lines of ") + Quoted(file) +
           (lines == 1 ? " could not be read and was skipped"
                       : " could not be read and were skipped");
}

}  // namespace practice
