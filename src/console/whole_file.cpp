#include "console/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <random>
#include <string_view>
#include <vector>

#include "console/file_errors.h"
#include "console/program_error.h"

namespace console {

namespace {

// As many links as the system itself follows before it gives up.
constexpr int MostLinks = 40;
// The hidden name's dot, and the dot and six characters after the target's name.
constexpr std::size_t HiddenNameExtra = 8;
constexpr int NameAttempts = 100;

[[noreturn]] void FailWrite(const std::string& name, int error) {
    Fail(ErrorNumberForWrite(error), Cause("cannot write", name, error));
}

// A file that cannot be made is a failure to write, never the missing file that sends the
// program back to its menu without a word: the folder it goes in may itself be gone.
[[noreturn]] void FailCreate(std::string_view what, const std::string& name, int error) {
    const int number = ErrorNumberForOpen(error, name);
    Fail(number == FileNotFound ? PathNotFound : number, Cause(what, name, error));
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

// Where the name leads through its symbolic links: the file to write, which need not exist.
std::string LinkTarget(const std::string& name) {
    std::string path = name;
    for (int links = 0; links <= MostLinks; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::vector<char> target(PATH_MAX);
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length < 0) Fail(ErrorNumberForOpen(errno, name), Cause("cannot write", name, errno));
        const std::string next(target.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') ? next : InFolder(ParentFolder(path), next);
    }
    Fail(ErrorNumberForOpen(ELOOP, name), Cause("cannot write", name, ELOOP));
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Only a regular file is replaced. Anything else is refused without being opened: a named
// pipe would hold the open until someone reads it, and a device is no file to replace. A file
// that an open for writing would refuse is refused, as cp refuses it, and keeps what it holds.
mode_t ModeToKeep(const std::string& name, const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) return NewFileMode();
    if (S_ISDIR(status.st_mode)) Fail(PathFileAccessError, Cause("cannot write", name, EISDIR));
    if (!S_ISREG(status.st_mode)) {
        Fail(PathFileAccessError, Cause("cannot write", name, 0) + ": not a regular file");
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) FailWrite(name, errno);
    return status.st_mode & 07777;
}

// Hidden beside the target, its name cut so that the whole is never longer than a name may be.
std::string TemporaryPattern(const std::string& target) {
    std::string base = BaseName(target);
    base.resize(std::min<std::size_t>(base.size(), NAME_MAX - HiddenNameExtra));
    return InFolder(ParentFolder(target), "." + base + ".XXXXXX");
}

std::string WithRandomEnd(std::string pattern) {
    static constexpr std::string_view Characters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, Characters.size() - 1);
    for (std::size_t index = pattern.size() - 6; index < pattern.size(); ++index) {
        pattern[index] = Characters[pick(device)];
    }
    return pattern;
}

}  // namespace

WholeFile::WholeFile(const std::string& name, Temporary temporary)
    : m_name(name), m_target(LinkTarget(name)) {
    OpenBeside(temporary, ModeToKeep(m_name, m_target));
}

WholeFile::~WholeFile() {
    if (!m_inPlace && !m_temporary.empty()) ::unlink(m_temporary.c_str());
}

// An unnamed file is linked in through the process's own view of its descriptors, which only
// a mounted /proc gives. Where none can be made, for whatever reason (a file system without
// them, an older system, a folder removed under the program), the named temporary is tried,
// and its failure is the one reported.
void WholeFile::OpenBeside(Temporary temporary, mode_t mode) {
    if (temporary == Temporary::UnnamedWherePossible && ::access("/proc/self/fd", X_OK) == 0) {
        const int unnamed =
            ::open(ParentFolder(m_target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (unnamed >= 0) {
            m_file.emplace(unnamed);
            ::fchmod(unnamed, mode);
            return;
        }
    }
    std::string pattern = TemporaryPattern(m_target);
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named < 0) FailCreate("cannot create", m_name, errno);
    m_temporary = pattern;
    m_file.emplace(named);
    ::fchmod(named, mode);
}

// Linked under a hidden name first, so that the file is closed, and any failure its close
// shows is known, before anything of the target's is replaced.
void WholeFile::LinkUnderATemporaryName() {
    const std::string pattern = TemporaryPattern(m_target);
    const std::string self = "/proc/self/fd/" + std::to_string(Descriptor());
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        std::string name = WithRandomEnd(pattern);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporary = std::move(name);
            return;
        }
        if (errno != EEXIST) FailCreate("cannot replace", m_name, errno);
    }
    FailCreate("cannot replace", m_name, EEXIST);
}

void WholeFile::PutInPlace() {
    if (m_temporary.empty()) LinkUnderATemporaryName();
    if (m_file->Close() != 0) FailWrite(m_name, errno);
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        FailCreate("cannot replace", m_name, errno);
    }
    m_inPlace = true;
}

}  // namespace console
