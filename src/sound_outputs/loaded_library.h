#pragma once

#include <dlfcn.h>

#include <string>

namespace audio {

// A sound library loaded at run time, only when a device is wanted, and kept loaded for the rest
// of the run (its threads may outlive a stream): its entry points are found by name.
class LoadedLibrary {
public:
    // whyNot is set when the library cannot be loaded.
    LoadedLibrary(const char* file, const char* name, std::string& whyNot)
        : m_handle(::dlopen(file, RTLD_LAZY | RTLD_LOCAL)) {
        if (m_handle == nullptr) whyNot = std::string(name) + " is not installed";
    }

    bool Loaded() const { return m_handle != nullptr; }

    template <class Function>
    bool Find(const char* symbol, Function& function) const {
        function = reinterpret_cast<Function>(::dlsym(m_handle, symbol));
        return function != nullptr;
    }

private:
    void* m_handle;
};

}  // namespace audio
