#include "sound_outputs/live_output.h"

#include <mutex>
#include <thread>
#include <utility>

#include "audio/pacing.h"
#include "audio/signal_block.h"
#include "audio/tone_queue.h"
#include "audio/wake_word.h"
#include "console/trace.h"
#include "console/waiter.h"
#include "sound_outputs/device_fallback.h"

namespace audio {

namespace {

using console::Clock;

enum class Opening { Under, Open, Failed, TimedOut };

// What the output's threads share. A thread left behind in a sound library holds it too, so
// it stays valid for as long as any of them may touch it.
struct Core {
    Core() : Queue(OutputSampleRate), Fallback(Queue, &Changed) {}

    // Woken when the opener ends, when the output stops, and when a render that a hand-over
    // waits for ends.
    WakeWord Changed;
    ToneQueue Queue;
    DeviceFallback Fallback;
    std::mutex Mutex;  // for what follows
    std::atomic<bool> Stop{false};
    Opening State = Opening::Under;
    bool OpenerFinished = false;
    std::string WhyNot;
    std::unique_ptr<LiveDevice> Device;
};

// Runs work on a thread of its own and waits for it until the deadline; true when it ended.
// Work not done by then goes on by itself, holding what it was given.
bool RunWithin(std::function<void()> work, Clock::duration limit) {
    struct Done {
        WakeWord Changed;
        std::atomic<bool> Finished{false};
    };
    auto done = std::make_shared<Done>();
    ScopedSignalBlock block;
    std::thread thread([done, work = std::move(work)] {
        work();
        done->Finished.store(true);
        done->Changed.Wake();
    });
    const SoundClock& clock = SystemClock();
    if (AwaitUntil(clock, done->Changed, clock.Now() + limit,
                   [&] { return done->Finished.load(); })) {
        thread.join();
        return true;
    }
    thread.detach();
    return false;
}

std::string Seconds(std::chrono::milliseconds time) {
    const auto tenths = (time.count() + 50) / 100;
    return std::to_string(tenths / 10) +
           (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

class LiveOutput final : public AudioOutput {
public:
    LiveOutput(DeviceOpener opener, LiveLimits limits, const SoundClock& clock)
        : m_core(std::make_shared<Core>()),
          m_opener(std::move(opener)),
          m_limits(limits),
          m_clock(clock) {}

    void Begin() override {
        if (m_begun) return;
        m_begun = true;
        ScopedSignalBlock block;  // neither thread, nor any the library starts, takes signals
        m_opening = std::thread([core = m_core, opener = std::move(m_opener)] {
            std::string whyNot;
            std::unique_ptr<LiveDevice> device = opener(core->Queue, core->Fallback, whyNot);
            {
                const std::lock_guard lock(core->Mutex);
                if (core->State == Opening::Under && !core->Stop.load()) {
                    core->State = device ? Opening::Open : Opening::Failed;
                    core->WhyNot = std::move(whyNot);
                    core->Device = std::move(device);
                }
            }
            core->Changed.Wake();
            device.reset();  // one that came too late: the program went on without it
            {
                const std::lock_guard lock(core->Mutex);
                core->OpenerFinished = true;
            }
            core->Changed.Wake();
        });
        m_watcher = std::thread([this] { Watch(); });
    }

    ~LiveOutput() override { Close(); }

    ToneQueue& Queue() override { return m_core->Queue; }

    bool Close() noexcept override {
        if (m_closed) return m_closedInTime;
        m_closed = true;
        if (!m_begun) return true;
        Core& core = *m_core;
        core.Stop.store(true);
        core.Changed.Wake();
        core.Queue.Wake();
        m_watcher.join();
        // An opener still inside the library gets the close limit to come out; one that does
        // not is left there, and closes what it brings itself.
        const SoundClock& clock = SystemClock();
        const bool openerFinished =
            AwaitUntil(clock, core.Changed, clock.Now() + m_limits.Close, [&] {
                const std::lock_guard lock(core.Mutex);
                return core.OpenerFinished;
            });
        std::unique_ptr<LiveDevice> device;
        {
            const std::lock_guard lock(core.Mutex);
            device = std::move(core.Device);
        }
        m_closedInTime = openerFinished;
        if (openerFinished) {
            m_opening.join();
        } else {
            m_opening.detach();
        }
        if (device) {
            auto closing = std::make_shared<std::unique_ptr<LiveDevice>>(std::move(device));
            if (!RunWithin([closing, core = m_core] { closing->reset(); }, m_limits.Close)) {
                m_closedInTime = false;
            }
        }
        return m_closedInTime;
    }

    std::string Note() const override {
        const std::lock_guard lock(m_core->Mutex);
        switch (m_core->State) {
        case Opening::Failed:
            return "vekmc1: there was no sound device (" + m_core->WhyNot +
                   "), so the program ran silently";
        case Opening::TimedOut:
            return "vekmc1: the sound device did not answer within " + Seconds(m_limits.Open) +
                   ", so the program ran silently";
        case Opening::Under: return {};  // ended before the device was open
        case Opening::Open: break;
        }
        // Gone, or stalled and never back: the rest of the run was silent.
        if (m_core->Fallback.DeviceGone() || m_core->Fallback.TakenOver()) {
            return "vekmc1: the sound device stopped during the run, so the program went on "
                   "silently";
        }
        return {};
    }

private:
    bool Stopping() const { return m_core->Stop.load(); }

    void Watch() {
        Core& core = *m_core;
        AwaitUntil(m_clock, core.Changed, m_clock.Now() + m_limits.Open, [&] {
            const std::lock_guard lock(core.Mutex);
            return core.State != Opening::Under || Stopping();
        });
        if (Stopping()) return;
        bool open = false;
        {
            const std::lock_guard lock(core.Mutex);
            if (core.State == Opening::Under) core.State = Opening::TimedOut;
            if (core.State == Opening::TimedOut) console::trace::AudioEvent("device-silent");
            open = core.State == Opening::Open;
        }
        if (!open) {
            PlayPaced(core.Queue, m_clock, core.Stop);
            return;
        }
        while (!Stopping()) {
            // Nothing to watch until a note comes: no wake-ups while the program waits.
            if (!core.Queue.HasWork() && !core.Fallback.TakenOver()) {
                AwaitUntil(m_clock, core.Queue.WakeUps(), NoDeadline, [&] {
                    return core.Queue.HasWork() || core.Fallback.TakenOver() || Stopping();
                });
                core.Fallback.WorkCame(m_clock.Now());
            }
            if (AwaitUntil(m_clock, core.Changed, m_clock.Now() + DeviceFallback::LookEvery,
                           [&] { return Stopping(); })) {
                return;
            }
            if (core.Fallback.Look(m_clock.Now()) == DeviceFallback::Turn::TakeOver) {
                console::trace::AudioEvent("device-stalled");
                PlayInstead();
            }
        }
    }

    // Plays the queue silently until the device asks for it again, or the output closes.
    void PlayInstead() {
        Core& core = *m_core;
        // A render under way at the hand-over ends first; its end wakes Changed.
        AwaitUntil(m_clock, core.Changed, NoDeadline,
                   [&] { return core.Fallback.Owned() || Stopping(); });
        if (Stopping()) return;
        core.Queue.RenderingAt(m_clock.Now());
        const auto behind = core.Fallback.Behind();
        if (behind > Clock::duration::zero()) {
            core.Queue.Advance(
                std::chrono::duration_cast<std::chrono::microseconds>(behind).count() *
                    OutputSampleRate / 1'000'000,
                nullptr);
        }
        auto nextLook = m_clock.Now() + DeviceFallback::LookEvery;
        bool deviceBack = false;
        bool handedBack = false;
        PlayPacedWhile(core.Queue, m_clock, [&] {
            if (Stopping()) return false;
            const auto now = m_clock.Now();
            if (!deviceBack && now >= nextLook) {
                nextLook = now + DeviceFallback::LookEvery;
                deviceBack = core.Fallback.Look(now) == DeviceFallback::Turn::DeviceBack;
            }
            if (deviceBack && core.Queue.InSilence()) {
                core.Fallback.HandBack(now);
                handedBack = true;
            }
            return !handedBack;
        });
        // The device is told at once that the queue is its own again.
        if (handedBack) {
            console::trace::AudioEvent("device-back");
            core.Queue.Wake();
        }
    }

    std::shared_ptr<Core> m_core;
    DeviceOpener m_opener;
    LiveLimits m_limits;
    const SoundClock& m_clock;
    std::thread m_opening;
    std::thread m_watcher;
    bool m_begun = false;
    bool m_closed = false;
    bool m_closedInTime = true;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenLiveOutput(DeviceOpener opener, LiveLimits limits,
                                            const SoundClock& clock) {
    return std::make_unique<LiveOutput>(std::move(opener), limits, clock);
}

}  // namespace audio
