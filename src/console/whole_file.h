#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "console/descriptor.h"

namespace console {

// A file that takes its name only once it is whole. It is written beside its target as a file
// with no name, or under a hidden temporary name where the file system cannot make such a
// file, and then put in place in one step, so that a failed, interrupted or killed write
// leaves the target as it was, and an unnamed file leaves nothing at all. A symbolic link is
// written through to where it points, also when nothing is there yet; a file replaced keeps
// its mode. Only a regular file that could be opened for writing is replaced. Every failure is
// a program error naming the file; the file goes with the object unless it was put in place.
class WholeFile {
public:
    // Named: a hidden temporary name even where an unnamed file could be made, as on the file
    // systems that have none.
    enum class Temporary { UnnamedWherePossible, Named };

    explicit WholeFile(const std::string& name,
                       Temporary temporary = Temporary::UnnamedWherePossible);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    int Descriptor() const { return m_file ? m_file->Get() : -1; }
    const std::string& Name() const { return m_name; }
    // Closes the file and gives it the target's name.
    void PutInPlace();

private:
    void OpenBeside(Temporary temporary, mode_t mode);
    void LinkUnderATemporaryName();

    std::string m_name;       // as given, for the messages
    std::string m_target;     // where its links lead
    std::string m_temporary;  // the hidden name; empty while the file has none
    std::optional<console::Descriptor> m_file;
    bool m_inPlace = false;
};

}  // namespace console
