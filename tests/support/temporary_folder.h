#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A fresh folder of its own under the system's temporary folder, removed with all it holds
// when it goes. Whatever a test took away from its owner's permissions, inside it or of the
// folder itself, is given back first, so that the removal cannot fail; links are left as
// they are, never followed.
class TemporaryFolder {
public:
    // Whether the folder is also the current directory while it lasts; the earlier one comes
    // back before the folder is removed.
    enum class Current { Keep, Enter };

    // The folder's name is the prefix and six characters that make it new.
    explicit TemporaryFolder(std::string_view prefix, Current current = Current::Keep);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return m_path / name;
    }
    // The names of what the folder holds, sorted, so that a file left behind shows.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_previous;  // empty unless the folder was entered
};

}  // namespace testing_support
