#include "sound_outputs/doorbell.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace audio {

Doorbell::Doorbell() : m_descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Doorbell::~Doorbell() {
    if (m_descriptor >= 0) ::close(m_descriptor);
}

void Doorbell::Ring() const noexcept {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_descriptor, &one, sizeof one);
}

void Doorbell::Answer() const noexcept {
    std::uint64_t rings = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_descriptor, &rings, sizeof rings);
}

}  // namespace audio
