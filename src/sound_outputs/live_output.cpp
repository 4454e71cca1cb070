#include "sound_outputs/live_output.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "audio/pacing.h"
#include "audio/signal_block.h"
#include "audio/tone_queue.h"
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
    Core() : Queue(OutputSampleRate), Fallback(Queue) {}

    ToneQueue Queue;
    DeviceFallback Fallback;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::atomic<bool> Stop{false};  // set under the mutex, so that a wait on Changed sees it
    Opening State = Opening::Under;
    bool OpenerFinished = false;
    std::string WhyNot;
    std::unique_ptr<LiveDevice> Device;
};

// Runs work on a thread of its own and waits for it until the deadline; true when it ended.
// Work not done by then goes on by itself, holding what it was given.
bool RunWithin(std::function<void()> work, Clock::duration limit) {
    struct Done {
        std::mutex Mutex;
        std::condition_variable Changed;
        bool Finished = false;
    };
    auto done = std::make_shared<Done>();
    ScopedSignalBlock block;
    std::thread thread([done, work = std::move(work)] {
        work();
        const std::lock_guard lock(done->Mutex);
        done->Finished = true;
        done->Changed.notify_all();
    });
    std::unique_lock lock(done->Mutex);
    if (done->Changed.wait_for(lock, limit, [&] { return done->Finished; })) {
        lock.unlock();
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
    LiveOutput(DeviceOpener opener, LiveLimits limits)
        : m_core(std::make_shared<Core>()), m_opener(std::move(opener)), m_limits(limits) {}

    void Begin() override {
        if (m_begun) return;
        m_begun = true;
        ScopedSignalBlock block;  // neither thread, nor any the library starts, takes signals
        m_opening = std::thread([core = m_core, opener = std::move(m_opener)] {
            std::string whyNot;
            std::unique_ptr<LiveDevice> device = opener(core->Queue, core->Fallback, whyNot);
            std::unique_lock lock(core->Mutex);
            if (core->State == Opening::Under && !core->Stop.load()) {
                core->State = device ? Opening::Open : Opening::Failed;
                core->WhyNot = std::move(whyNot);
                core->Device = std::move(device);
            }
            lock.unlock();
            device.reset();  // one that came too late: the program went on without it
            lock.lock();
            core->OpenerFinished = true;
            core->Changed.notify_all();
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
        {
            const std::lock_guard lock(core.Mutex);
            core.Stop.store(true);
        }
        core.Changed.notify_all();
        core.Queue.Wake();
        m_watcher.join();
        // An opener still inside the library gets the close limit to come out; one that does
        // not is left there, and closes what it brings itself.
        std::unique_ptr<LiveDevice> device;
        bool openerFinished = false;
        {
            std::unique_lock lock(core.Mutex);
            openerFinished =
                core.Changed.wait_for(lock, m_limits.Close, [&] { return core.OpenerFinished; });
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
        if (m_core->Fallback.DeviceGone()) {
            return "vekmc1: the sound device stopped during the run, so the program went on "
                   "silently";
        }
        return {};
    }

private:
    bool Stopping() const { return m_core->Stop.load(); }

    void Watch() {
        Core& core = *m_core;
        {
            std::unique_lock lock(core.Mutex);
            core.Changed.wait_for(lock, m_limits.Open,
                                  [&] { return core.State != Opening::Under || Stopping(); });
            if (Stopping()) return;
            if (core.State == Opening::Under) core.State = Opening::TimedOut;
            if (core.State == Opening::TimedOut) console::trace::AudioEvent("device-silent");
            if (core.State != Opening::Open) {
                lock.unlock();
                PlayPaced(core.Queue, core.Stop);
                return;
            }
        }
        while (!Stopping()) {
            if (!core.Queue.HasWork() && !core.Fallback.TakenOver()) {
                // Nothing to watch until a note comes: no wake-ups while the program waits.
                const std::uint32_t seen = core.Queue.Wakeups();
                if (!core.Queue.HasWork() && !Stopping()) core.Queue.AwaitWakeup(seen);
                continue;
            }
            {
                std::unique_lock lock(core.Mutex);
                if (core.Changed.wait_for(lock, DeviceFallback::LookEvery,
                                          [&] { return Stopping(); })) {
                    return;
                }
            }
            if (core.Fallback.Look(Clock::now()) == DeviceFallback::Turn::TakeOver) {
                console::trace::AudioEvent("device-stalled");
                PlayInstead();
            }
        }
    }

    // Plays the queue silently until the device asks for it again, or the output closes.
    void PlayInstead() {
        Core& core = *m_core;
        while (!core.Fallback.Owned()) {
            if (Stopping()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        auto nextLook = Clock::now() + DeviceFallback::LookEvery;
        bool deviceBack = false;
        bool handedBack = false;
        PlayPacedWhile(core.Queue, [&] {
            if (Stopping()) return false;
            const auto now = Clock::now();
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
    std::thread m_opening;
    std::thread m_watcher;
    bool m_begun = false;
    bool m_closed = false;
    bool m_closedInTime = true;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenLiveOutput(DeviceOpener opener, LiveLimits limits) {
    return std::make_unique<LiveOutput>(std::move(opener), limits);
}

}  // namespace audio
