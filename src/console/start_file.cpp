#include "console/start_file.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/console.h"
#include "console/file_errors.h"
#include "console/program_error.h"
#include "console/whole_file.h"

namespace console {

namespace {

[[noreturn]] void FailWrite(const std::string& name, int error) {
    Fail(ErrorNumberForWrite(error), Cause("cannot write", name, error));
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

}  // namespace

void WriteStartFile(const std::string& name, std::string_view text) {
    StepBoundary();
    std::string bytes{text};
    bytes += "\r\n";
    WholeFile file(name);
    WriteAll(file.Descriptor(), bytes, name);
    if (::fsync(file.Descriptor()) != 0 && errno != EINVAL) FailWrite(name, errno);
    file.PutInPlace();
    StepBoundary();
}

}  // namespace console
