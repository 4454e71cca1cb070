#include "console/start_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/descriptor.h"
#include "console/file_errors.h"
#include "console/program_error.h"

namespace console {

namespace {

// Removes the half-written new file unless it has been renamed into place.
class TemporaryName {
public:
    explicit TemporaryName(std::string name) : m_name(std::move(name)) {}
    ~TemporaryName() {
        if (!m_kept) ::unlink(m_name.c_str());
    }
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    void Keep() { m_kept = true; }

private:
    std::string m_name;
    bool m_kept = false;
};

[[noreturn]] void FailWrite(const std::string& name, int error) {
    Fail(ErrorNumberForWrite(error), Cause("cannot write", name, error));
}

// A start file that cannot be made is a failure to write, never the missing file that sends
// the program back to its menu without a word: the folder it goes in may itself be gone.
[[noreturn]] void FailCreate(std::string_view what, const std::string& name, int error) {
    const int number = ErrorNumberForOpen(error, name);
    Fail(number == FileNotFound ? PathNotFound : number, Cause(what, name, error));
}

void WriteAll(int descriptor, std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            FailWrite(name, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void ReplaceWhole(const std::string& name, std::string_view bytes, mode_t mode) {
    std::string temporary = ParentFolder(name) + "/.start.bat.XXXXXX";
    Descriptor file(::mkstemp(temporary.data()));
    if (file.Get() < 0) FailCreate("cannot create", name, errno);
    TemporaryName cleanUp(temporary);
    ::fchmod(file.Get(), mode);
    WriteAll(file.Get(), bytes, name);
    if (::fsync(file.Get()) != 0 && errno != EINVAL) FailWrite(name, errno);
    if (file.Close() != 0) FailWrite(name, errno);
    if (::rename(temporary.c_str(), name.c_str()) != 0) FailCreate("cannot replace", name, errno);
    cleanUp.Keep();
}

}  // namespace

void WriteStartFile(const std::string& name, std::string_view text) {
    StepBoundary();
    std::string bytes{text};
    bytes += "\r\n";
    std::string target = name;
    struct stat status {};
    if (::lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        // A start file kept elsewhere through a link stays where the link points.
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved) != nullptr) target = resolved;
    }
    if (::stat(target.c_str(), &status) == 0) {
        // Only a regular file is replaced. Anything else is refused without being opened: a
        // named pipe would hold the open until someone reads it, and a device is no start file.
        if (S_ISDIR(status.st_mode)) Fail(PathFileAccessError, Cause("cannot write", name, EISDIR));
        if (!S_ISREG(status.st_mode)) {
            Fail(PathFileAccessError, Cause("cannot write", name, 0) + ": not a regular file");
        }
        if (::access(target.c_str(), W_OK) != 0) FailWrite(name, errno);
        ReplaceWhole(target, bytes, status.st_mode & 07777);
    } else {
        ReplaceWhole(target, bytes, NewFileMode());
    }
    StepBoundary();
}

}  // namespace console
