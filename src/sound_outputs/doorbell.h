#pragma once

#include <cstdint>

namespace audio {

// An eventfd that a sound device's thread waits on in poll, beside its library's own
// descriptors: the tone queue rings it when a note or a flush comes, the device's owner when
// it must stop. Ringing never blocks.
class Doorbell {
public:
    Doorbell();
    ~Doorbell();
    Doorbell(const Doorbell&) = delete;
    Doorbell& operator=(const Doorbell&) = delete;

    bool Works() const { return m_descriptor >= 0; }
    int Descriptor() const { return m_descriptor; }
    void Ring() const noexcept;
    // Takes the rings in, so that the next poll waits again.
    void Answer() const noexcept;

private:
    int m_descriptor;
};

}  // namespace audio
