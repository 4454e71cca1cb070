#pragma once

#include <unistd.h>

#include <utility>

namespace console {

// The one owner of an open file descriptor: closed when it goes, or earlier by Close, whose
// result a writer must check (a close can be where a write's failure shows).
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_descriptor; }
    int Close() {
        if (m_descriptor < 0) return 0;
        return ::close(std::exchange(m_descriptor, -1));
    }

private:
    int m_descriptor;
};

}  // namespace console
