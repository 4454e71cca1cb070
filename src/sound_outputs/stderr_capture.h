#pragma once

#include <string>

namespace audio {

// Sends standard error to a file in memory for as long as it lives, so nothing a sound
// library prints can reach the screen; what was said is kept. Needs no file system: where
// memory files are not to be had, the text goes nowhere.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture (standard error is itself again) and gives what was said, at most its
    // last LongestText bytes.
    std::string Finish();

    static constexpr std::size_t LongestText = 16384;

private:
    int m_savedDescriptor = -1;
    int m_captureDescriptor = -1;
};

}  // namespace audio
