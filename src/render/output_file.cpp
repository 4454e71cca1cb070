#include "render/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/file_errors.h"
#include "console/program_error.h"

namespace render {

namespace {

using console::Cause;
using console::Fail;

std::string BaseName(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

[[noreturn]] void FailToWrite(const std::string& name, int error) {
    Fail(console::ErrorNumberForWrite(error), Cause("cannot write", name, error));
}

// mkstemp makes the file for its owner alone; the output gets what any new file would get.
void GiveUsualPermissions(int descriptor) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(const std::string& name) : m_name(name) {
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) FailToWrite(name, EISDIR);
    // Hidden, in the output's own folder: a rename within one file system is atomic.
    const std::string folder = console::ParentFolder(name);
    std::string pattern = (folder == "/" ? "" : folder) + "/." + BaseName(name) + ".XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    m_descriptor = ::mkostemp(path.data(), O_CLOEXEC);
    if (m_descriptor < 0) FailToWrite(name, errno);
    m_temporary = path.data();
    GiveUsualPermissions(m_descriptor);
}

OutputFile::~OutputFile() {
    if (m_descriptor >= 0) ::close(m_descriptor);
    if (!m_inPlace && !m_temporary.empty()) ::unlink(m_temporary.c_str());
}

void OutputFile::PutInPlace() {
    if (::close(std::exchange(m_descriptor, -1)) != 0) FailToWrite(m_name, errno);
    if (::rename(m_temporary.c_str(), m_name.c_str()) != 0) FailToWrite(m_name, errno);
    m_inPlace = true;
}

bool SameFile(const std::string& first, const std::string& second) {
    struct stat one {};
    struct stat other {};
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace render
