#include "console/file_errors.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "console/printable.h"
#include "console/program_error.h"

namespace console {

namespace {

bool FolderExists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::string ParentFolder(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

int ErrorNumberForOpen(int systemError, const std::string& name) {
    switch (systemError) {
    case ENOENT: return FolderExists(ParentFolder(name)) ? FileNotFound : PathNotFound;
    case ENOTDIR: return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return PermissionDenied;
    case ENAMETOOLONG: return BadFileName;
    case ENOSPC:
    case EDQUOT: return DiskFull;
    default: return PathFileAccessError;
    }
}

int ErrorNumberForWrite(int systemError) {
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return PermissionDenied;
    default: return DeviceIoError;
    }
}

std::string Cause(std::string_view what, const std::string& name, int systemError) {
    std::string cause{what};
    cause += " '";
    cause += Printable(name);
    cause += "'";
    if (systemError != 0) {
        cause += ": ";
        cause += std::strerror(systemError);
    }
    return cause;
}

}  // namespace console
