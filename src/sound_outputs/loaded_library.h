#pragma once

#include <dlfcn.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace audio {

// One entry point of a library loaded at run time: its name, and where its address goes in
// the library's table of entry points (Bind<&Table::Member>).
template <class Table>
struct EntryPoint {
    const char* Name;
    void (*Bind)(Table& table, void* address);
};

template <class Member>
struct MemberOf;
template <class Table, class Function>
struct MemberOf<Function Table::*> {
    using Class = Table;
    using Type = Function;
};

template <auto Member>
void Bind(typename MemberOf<decltype(Member)>::Class& table, void* address) {
    table.*Member = reinterpret_cast<typename MemberOf<decltype(Member)>::Type>(address);
}

// Loads a library the first time it is wanted, and only then, and finds every entry point in
// its table; null, with the reason in whyNot, when it is not installed or lacks one. The answer
// is kept for the run, and so is the library (its threads may outlive a stream). Any thread.
template <class Table, std::size_t Count>
const Table* LoadLibraryOnce(const char* file, const char* name,
                             const std::array<EntryPoint<Table>, Count>& entryPoints,
                             std::string& whyNot) {
    enum class Failure { None, NotInstalled, NotUsable };
    struct Outcome {  // nothing to undo at exit, for a thread still in the library then
        std::optional<Table> Loaded;
        Failure Why = Failure::None;
    };
    static const Outcome outcome = [&] {
        Outcome result;
        void* handle = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr) {
            result.Why = Failure::NotInstalled;
            return result;
        }
        Table table{};
        for (const EntryPoint<Table>& entryPoint : entryPoints) {
            void* address = ::dlsym(handle, entryPoint.Name);
            if (address == nullptr) {
                result.Why = Failure::NotUsable;
                return result;
            }
            entryPoint.Bind(table, address);
        }
        result.Loaded = table;
        return result;
    }();
    if (outcome.Loaded) return &*outcome.Loaded;
    whyNot = std::string(name) +
             (outcome.Why == Failure::NotInstalled ? " is not installed" : " is not usable");
    return nullptr;
}

}  // namespace audio
