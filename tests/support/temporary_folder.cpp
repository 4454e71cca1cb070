#include "support/temporary_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// Gives the owner every permission on the entry and, for a folder, on all it holds: the
// folder first, so that it can be read. A link is not followed: what it points at belongs
// to no test.
void GiveBackPermissions(const fs::path& entry) {
    std::error_code ignored;
    const fs::file_status status = fs::symlink_status(entry, ignored);
    if (fs::is_symlink(status) || !fs::exists(status)) return;
    fs::permissions(entry, fs::perms::owner_all, fs::perm_options::add, ignored);
    if (!fs::is_directory(status)) return;
    for (fs::directory_iterator inside(entry, ignored), end; !ignored && inside != end;
         inside.increment(ignored)) {
        GiveBackPermissions(inside->path());
    }
}

}  // namespace

TemporaryFolder::TemporaryFolder(std::string_view prefix, Current current) {
    std::string pattern = (fs::temp_directory_path() / prefix).string() + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    m_path = pattern;
    if (current == Current::Enter) {
        m_previous = fs::current_path();
        fs::current_path(m_path);
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!m_previous.empty()) fs::current_path(m_previous, ignored);
    GiveBackPermissions(m_path);
    fs::remove_all(m_path, ignored);
}

std::vector<std::string> TemporaryFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace testing_support
