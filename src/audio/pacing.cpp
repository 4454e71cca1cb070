#include "audio/pacing.h"

namespace audio {

void PlayPaced(ToneQueue& queue, const std::atomic<bool>& stop) {
    queue.NoteBlockFrames(PacedBufferFrames);
    PaceBuffers(
        queue, stop, [&] { queue.Advance(PacedBufferFrames, nullptr); }, [](std::int64_t) {});
}

}  // namespace audio
