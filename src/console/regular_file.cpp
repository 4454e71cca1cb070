#include "console/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace console {

int OpenRegularFileForWriting(const std::string& path, std::string& whyNot) {
    const int file =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (file < 0) {
        // A named pipe that no one reads refuses a write-only open that does not wait.
        whyNot = errno == ENXIO || errno == EISDIR ? std::string(NotARegularFile)
                                                   : std::string(std::strerror(errno));
        return -1;
    }
    const auto refuse = [&](const char* reason) {
        whyNot = reason;
        ::close(file);
        return -1;
    };
    struct stat status {};
    if (::fstat(file, &status) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return refuse(NotARegularFile.data());
    const int flags = ::fcntl(file, F_GETFL);
    if (flags < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(file, 0) != 0) {
        return refuse(std::strerror(errno));
    }
    return file;
}

}  // namespace console
