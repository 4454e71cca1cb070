#include "audio/tone.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "audio/wake_word.h"
#include "console/program_error.h"
#include "console/waiter.h"

namespace audio {

using console::Clock;
using console::ClockTick;
using console::Fail;
using console::IllegalFunctionCall;

namespace {
constexpr int LowestFrequency = 37;
constexpr int HighestFrequency = 32767;
constexpr float LongestTicks = 65535.5f;
constexpr auto LongestWait = std::chrono::milliseconds(250);
// The audio side acts on an interruption within one of its blocks, a few milliseconds; one that
// does not (a device that stalled) is not waited for longer than this before a stop.
constexpr auto StopWait = std::chrono::milliseconds(100);
constexpr auto HandOverTime = std::chrono::milliseconds(20);
}  // namespace

ToneService::ToneService(ToneQueue& queue, console::Waiter& waiter,
                         std::optional<double> tickSeconds)
    : m_queue(queue),
      m_waiter(waiter),
      m_framesPerTick(tickSeconds ? m_queue.SampleRate() * *tickSeconds
                                  : m_queue.SampleRate() * 5.0 / 91.0),
      m_nearlyDone(static_cast<std::int64_t>(m_framesPerTick / 32.0)) {}

void ToneService::PlayNote(int frequency, ClockTick duration) {
    const float ticks = duration.count();
    if (!(ticks >= 0.0f) || ticks >= LongestTicks) {
        Fail(IllegalFunctionCall, "a note of " + std::to_string(ticks) + " ticks");
    }
    if (frequency != 0 && (frequency < LowestFrequency || frequency > HighestFrequency)) {
        Fail(IllegalFunctionCall, "a note of " + std::to_string(frequency) + " Hz");
    }
    if (ticks == 0.0f) {
        StopSound();
        return;
    }
    WaitForRoom();
    const std::uint64_t number = m_queue.NotesPushed();
    const std::int64_t length = NextLength(duration);
    m_lengths[number % m_lengths.size()] = length;
    [[maybe_unused]] const bool pushed = m_queue.Push({frequency, length});
    assert(pushed && "the wait for room leaves room");
}

void ToneService::StopSound() { m_queue.Flush(); }

void ToneService::EndToneForStop() {
    if (!m_queue.HasWork()) return;
    m_queue.Interrupt();
    const audio::SoundClock& clock = SystemClock();
    if (!AwaitUntil(clock, m_queue.WakeUps(), clock.Now() + StopWait,
                    [&] { return !m_queue.InterruptPending(); })) {
        return;
    }
    // The fall is rendered; the device's thread then hands it to its server or its hardware in
    // the same turn of its loop, which a stop right now would cut short.
    AwaitUntil(clock, m_queue.WakeUps(), clock.Now() + HandOverTime, [] { return false; });
}

std::int64_t ToneService::NextLength(ClockTick duration) {
    m_tickSum += static_cast<double>(duration.count());
    const auto frameSum = static_cast<std::int64_t>(std::llround(m_tickSum * m_framesPerTick));
    const std::int64_t length = frameSum - m_frameSum;
    m_frameSum = frameSum;
    return length;
}

bool ToneService::HasRoom() const {
    const ToneQueue::Progress progress = m_queue.ReadProgress();
    const std::uint64_t waiting = m_queue.NotesPushed() - progress.NotesTaken;
    return waiting <= 1 && progress.FramesLeft <= NearlyDone();
}

std::int64_t ToneService::FramesUntilRoom() const {
    const ToneQueue::Progress progress = m_queue.ReadProgress();
    const std::uint64_t pushed = m_queue.NotesPushed();
    std::int64_t frames = progress.FramesLeft;
    // Every waiting note but the last must play out, and the one before the last must near
    // its end, before at most one waits behind the note playing.
    for (std::uint64_t number = progress.NotesTaken; number + 1 < pushed; ++number) {
        frames += m_lengths[number % m_lengths.size()];
    }
    return std::max<std::int64_t>(frames - NearlyDone(), 1);
}

// A device that renders in blocks longer than the nearly-done stretch shows a note's progress
// only block by block, and could pass over that stretch unseen: the queue would then run dry
// and a gap open between two notes. Within one block of its end a note counts as ending.
std::int64_t ToneService::NearlyDone() const {
    return std::max(m_nearlyDone, m_queue.BlockFrames());
}

// While a StopSound is not yet acted on, the progress still counts the dropped notes, so it
// cannot say when room is due; the audio side comes round to the flush within one of its
// blocks, so that is how long the wait lasts before it looks again. An output that has not
// consumed anything yet (a device still opening) acts on it only once it starts.
Clock::duration ToneService::UntilFlushActedOn() const {
    const std::int64_t block = m_queue.BlockFrames();
    if (block == 0) return LongestWait;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(block) / m_queue.SampleRate()));
}

Clock::duration ToneService::UntilRoom() const {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(FramesUntilRoom()) / m_queue.SampleRate()));
}

void ToneService::WaitForRoom() {
    while (m_queue.FlushPending() || !HasRoom()) {
        const auto wait = m_queue.FlushPending() ? UntilFlushActedOn() : UntilRoom();
        m_waiter.WaitUntil(
            m_waiter.Now() + std::min<Clock::duration>(wait + Clock::duration(1), LongestWait),
            console::WaitReason::Tone);
    }
}

}  // namespace audio
