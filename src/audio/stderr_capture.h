#pragma once

#include <string>

namespace audio {

// Sends standard error to a private file for as long as it lives, so nothing a sound library
// prints can reach the screen; what was said is kept.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture (standard error is itself again) and gives what was said.
    std::string Finish();

private:
    int m_savedDescriptor = -1;
    int m_captureDescriptor = -1;
};

}  // namespace audio
