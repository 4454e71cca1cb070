#include "sound_outputs/pulse_output.h"

// The one file that speaks to libpulse.
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>

#include "audio/audio_output.h"
#include "audio/tone_queue.h"
#include "console/trace.h"
#include "sound_outputs/device_fallback.h"
#include "sound_outputs/doorbell.h"
#include "sound_outputs/live_output.h"
#include "sound_outputs/loaded_library.h"
#include "sound_outputs/server_link.h"
#include "sound_outputs/stream_feeder.h"

namespace audio {

namespace {

using console::Clock;
using console::TimePoint;

// The entry points, found once in the loaded library.
struct Library {
    decltype(&pa_context_connect) ContextConnect;
    decltype(&pa_context_disconnect) ContextDisconnect;
    decltype(&pa_context_errno) ContextErrno;
    decltype(&pa_context_get_state) ContextGetState;
    decltype(&pa_context_new_with_proplist) ContextNewWithProplist;
    decltype(&pa_context_rttime_new) ContextRttimeNew;
    decltype(&pa_context_rttime_restart) ContextRttimeRestart;
    decltype(&pa_context_set_state_callback) ContextSetStateCallback;
    decltype(&pa_context_unref) ContextUnref;
    decltype(&pa_mainloop_dispatch) MainloopDispatch;
    decltype(&pa_mainloop_free) MainloopFree;
    decltype(&pa_mainloop_get_api) MainloopGetApi;
    decltype(&pa_mainloop_new) MainloopNew;
    decltype(&pa_mainloop_poll) MainloopPoll;
    decltype(&pa_mainloop_prepare) MainloopPrepare;
    decltype(&pa_mainloop_quit) MainloopQuit;
    decltype(&pa_mainloop_run) MainloopRun;
    decltype(&pa_operation_unref) OperationUnref;
    decltype(&pa_proplist_free) ProplistFree;
    decltype(&pa_proplist_new) ProplistNew;
    decltype(&pa_proplist_sets) ProplistSets;
    decltype(&pa_rtclock_now) RtclockNow;
    decltype(&pa_stream_begin_write) StreamBeginWrite;
    decltype(&pa_stream_connect_playback) StreamConnectPlayback;
    decltype(&pa_stream_cork) StreamCork;
    decltype(&pa_stream_disconnect) StreamDisconnect;
    decltype(&pa_stream_get_state) StreamGetState;
    decltype(&pa_stream_new) StreamNew;
    decltype(&pa_stream_set_state_callback) StreamSetStateCallback;
    decltype(&pa_stream_set_write_callback) StreamSetWriteCallback;
    decltype(&pa_stream_unref) StreamUnref;
    decltype(&pa_stream_writable_size) StreamWritableSize;
    decltype(&pa_stream_write) StreamWrite;
    decltype(&pa_strerror) Strerror;
};

constexpr std::array<EntryPoint<Library>, 34> PulseEntryPoints = {{
    {"pa_context_connect", Bind<&Library::ContextConnect>},
    {"pa_context_disconnect", Bind<&Library::ContextDisconnect>},
    {"pa_context_errno", Bind<&Library::ContextErrno>},
    {"pa_context_get_state", Bind<&Library::ContextGetState>},
    {"pa_context_new_with_proplist", Bind<&Library::ContextNewWithProplist>},
    {"pa_context_rttime_new", Bind<&Library::ContextRttimeNew>},
    {"pa_context_rttime_restart", Bind<&Library::ContextRttimeRestart>},
    {"pa_context_set_state_callback", Bind<&Library::ContextSetStateCallback>},
    {"pa_context_unref", Bind<&Library::ContextUnref>},
    {"pa_mainloop_dispatch", Bind<&Library::MainloopDispatch>},
    {"pa_mainloop_free", Bind<&Library::MainloopFree>},
    {"pa_mainloop_get_api", Bind<&Library::MainloopGetApi>},
    {"pa_mainloop_new", Bind<&Library::MainloopNew>},
    {"pa_mainloop_poll", Bind<&Library::MainloopPoll>},
    {"pa_mainloop_prepare", Bind<&Library::MainloopPrepare>},
    {"pa_mainloop_quit", Bind<&Library::MainloopQuit>},
    {"pa_mainloop_run", Bind<&Library::MainloopRun>},
    {"pa_operation_unref", Bind<&Library::OperationUnref>},
    {"pa_proplist_free", Bind<&Library::ProplistFree>},
    {"pa_proplist_new", Bind<&Library::ProplistNew>},
    {"pa_proplist_sets", Bind<&Library::ProplistSets>},
    {"pa_rtclock_now", Bind<&Library::RtclockNow>},
    {"pa_stream_begin_write", Bind<&Library::StreamBeginWrite>},
    {"pa_stream_connect_playback", Bind<&Library::StreamConnectPlayback>},
    {"pa_stream_cork", Bind<&Library::StreamCork>},
    {"pa_stream_disconnect", Bind<&Library::StreamDisconnect>},
    {"pa_stream_get_state", Bind<&Library::StreamGetState>},
    {"pa_stream_new", Bind<&Library::StreamNew>},
    {"pa_stream_set_state_callback", Bind<&Library::StreamSetStateCallback>},
    {"pa_stream_set_write_callback", Bind<&Library::StreamSetWriteCallback>},
    {"pa_stream_unref", Bind<&Library::StreamUnref>},
    {"pa_stream_writable_size", Bind<&Library::StreamWritableSize>},
    {"pa_stream_write", Bind<&Library::StreamWrite>},
    {"pa_strerror", Bind<&Library::Strerror>},
}};

const Library* g_library = nullptr;  // set on the opener's thread before any stream starts

const Library& Pulse() { return *g_library; }

// Loaded only when a device is wanted, on the opener's thread: libpulse and the twenty
// libraries behind it would otherwise cost every start, the silent ones too, several
// milliseconds before the first screen.
bool LoadPulse(std::string& whyNot) {
    g_library = LoadLibraryOnce("libpulse.so.0", "libpulse", PulseEntryPoints, whyNot);
    return g_library != nullptr;
}

// What the server keeps of ours, 40 ms: enough that a busy machine does not starve it in the
// middle of a note or between two (with 20 ms, one run in two of the benchmark's had a note
// start a millisecond late), and no cost to the first note after a silence, which is written
// as soon as it is queued and starts at once.
constexpr std::size_t BufferFrames = OutputSampleRate / 25;
constexpr std::size_t FrameBytes = sizeof(float);

class PulseStream final : public LiveDevice, private PlaybackStream {
public:
    PulseStream(ToneQueue& queue, DeviceFallback& fallback)
        : m_queue(queue),
          m_fallback(fallback),
          m_feeder(queue, fallback, *this, BufferFrames),
          m_link(fallback, m_feeder) {}

    ~PulseStream() override {
        if (m_thread.joinable()) {
            m_stopping.store(true, std::memory_order_release);
            m_doorbell.Ring();
            m_thread.join();
        }
        m_queue.SetDoorbell(-1);
        if (m_doorbellEvent != nullptr) m_api->io_free(m_doorbellEvent);
        if (m_pauseEvent != nullptr) m_api->time_free(m_pauseEvent);
        if (m_retryEvent != nullptr) m_api->time_free(m_retryEvent);
        DropStream();
        DropContext();
        if (m_loop != nullptr) Pulse().MainloopFree(m_loop);
    }

    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // On the opener's thread; the stream's own thread starts once it is ready.
    bool Open(TimePoint deadline, std::string& whyNot, bool& silent) {
        m_loop = Pulse().MainloopNew();
        if (m_loop == nullptr) return NotOpened(whyNot, "libpulse could not start");
        m_api = Pulse().MainloopGetApi(m_loop);
        if (!Connect()) {
            return NotOpened(whyNot, m_context == nullptr
                                         ? "libpulse could not start"
                                         : Pulse().Strerror(Pulse().ContextErrno(m_context)));
        }
        if (!IterateUntil(deadline, [&] { return ContextSettled(); })) {
            silent = true;
            return NotOpened(whyNot, "the sound server did not answer");
        }
        if (Pulse().ContextGetState(m_context) != PA_CONTEXT_READY) {
            return NotOpened(whyNot, Pulse().Strerror(Pulse().ContextErrno(m_context)));
        }
        // A first stream shows that the server takes one; it goes at once, as the program
        // starts out waiting at its menu.
        if (!CreateStream())
            return NotOpened(whyNot, Pulse().Strerror(Pulse().ContextErrno(m_context)));
        if (!IterateUntil(deadline, [&] { return StreamSettled(); })) {
            silent = true;
            return NotOpened(whyNot, "the sound server did not answer");
        }
        if (Pulse().StreamGetState(m_stream) != PA_STREAM_READY) {
            return NotOpened(whyNot, Pulse().Strerror(Pulse().ContextErrno(m_context)));
        }
        DropStream();
        if (!m_doorbell.Works()) return NotOpened(whyNot, std::strerror(errno));
        m_doorbellEvent =
            m_api->io_new(m_api, m_doorbell.Descriptor(), PA_IO_EVENT_INPUT, &OnDoorbell, this);
        m_pauseEvent = Pulse().ContextRttimeNew(m_context, PA_USEC_INVALID, &OnPauseDue, this);
        m_retryEvent = Pulse().ContextRttimeNew(m_context, PA_USEC_INVALID, &OnRetryDue, this);
        Pulse().ContextSetStateCallback(m_context, &OnContextState, this);
        m_queue.SetDoorbell(m_doorbell.Descriptor());
        m_serving = true;
        console::trace::Mark("device", "pulse");
        m_thread = std::thread([this] { Pulse().MainloopRun(m_loop, nullptr); });
        m_doorbell.Ring();  // for notes queued while the stream opened
        return true;
    }

private:
    // Open's way out: false, with the reason.
    static bool NotOpened(std::string& whyNot, const char* reason) {
        whyNot = reason;
        return false;
    }

    // A context on the loop, connecting; never to a server it would start: a machine without
    // one has its sound elsewhere.
    bool Connect() {
        pa_proplist* properties = Pulse().ProplistNew();
        Pulse().ProplistSets(properties, PA_PROP_APPLICATION_NAME, "vekmc1");
        Pulse().ProplistSets(properties, PA_PROP_MEDIA_ROLE, "game");
        m_context = Pulse().ContextNewWithProplist(m_api, "vekmc1", properties);
        Pulse().ProplistFree(properties);
        return m_context != nullptr &&
               Pulse().ContextConnect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    }

    void DropContext() noexcept {
        if (m_context == nullptr) return;
        Pulse().ContextSetStateCallback(m_context, nullptr, nullptr);
        Pulse().ContextDisconnect(m_context);
        Pulse().ContextUnref(m_context);
        m_context = nullptr;
    }

    // The server went away, or an attempt to reach it again failed: the next attempt is set.
    void LoseServer() noexcept {
        m_link.Lost(Clock::now());
        if (m_context == nullptr) return;
        const auto wait =
            std::chrono::duration_cast<std::chrono::microseconds>(ServerLink::RetryEvery);
        Pulse().ContextRttimeRestart(m_context, m_retryEvent,
                                     Pulse().RtclockNow() + static_cast<pa_usec_t>(wait.count()));
    }

    // Out of libpulse's own callbacks, so that the old context can go: a new one, connecting.
    void TryServerAgain() noexcept {
        DropStream();
        DropContext();
        if (!Connect()) {
            if (m_context == nullptr) return;  // no memory for one: the device stays gone
            LoseServer();
            return;
        }
        m_link.Trying();
        Pulse().ContextSetStateCallback(m_context, &OnContextState, this);
    }

    template <class Settled>
    bool IterateUntil(TimePoint deadline, Settled&& settled) {
        while (!settled()) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero()) return false;
            const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(left);
            if (Pulse().MainloopPrepare(m_loop, static_cast<int>(micro.count())) < 0 ||
                Pulse().MainloopPoll(m_loop) < 0 || Pulse().MainloopDispatch(m_loop) < 0) {
                return false;
            }
        }
        return true;
    }

    bool CreateStream() {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, OutputSampleRate, 1};
        m_stream = Pulse().StreamNew(m_context, "Morse", &format, nullptr);
        if (m_stream == nullptr) return false;
        Pulse().StreamSetStateCallback(m_stream, &OnStreamState, this);
        Pulse().StreamSetWriteCallback(m_stream, &OnWritable, this);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(BufferFrames * FrameBytes);
        // One frame: after the stream ran dry, the next note plays from its first write.
        buffer.prebuf = static_cast<std::uint32_t>(FrameBytes);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        // Started corked, and uncorked once its first frames are in: a server whose clock ran
        // slowly while it was idle has then taken up the pace this stream asks for.
        m_corked = true;
        const auto flags =
            static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
        return Pulse().StreamConnectPlayback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) ==
               0;
    }

    void DropStream() noexcept {
        if (m_stream == nullptr) return;
        Pulse().StreamSetStateCallback(m_stream, nullptr, nullptr);
        Pulse().StreamSetWriteCallback(m_stream, nullptr, nullptr);
        Pulse().StreamDisconnect(m_stream);
        Pulse().StreamUnref(m_stream);
        m_stream = nullptr;
    }

    bool ContextSettled() const {
        const pa_context_state_t state = Pulse().ContextGetState(m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    }

    bool StreamSettled() const {
        const pa_stream_state_t state = Pulse().StreamGetState(m_stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    }

    // The stream's thread from here on.
    void Serve(bool serverAsked) noexcept {
        // The stream that only tried the server; or no context left to serve with.
        if (!m_serving || m_context == nullptr) return;
        m_feeder.Serve(Clock::now(), serverAsked);
        const auto due = m_feeder.PauseDue();
        pa_usec_t when = PA_USEC_INVALID;
        if (due) {
            const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(
                std::max(*due - Clock::now(), Clock::duration::zero()));
            when = Pulse().RtclockNow() + static_cast<pa_usec_t>(wait.count());
        }
        Pulse().ContextRttimeRestart(m_context, m_pauseEvent, when);
    }

    static void OnDoorbell(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
        auto& stream = *static_cast<PulseStream*>(self);
        stream.m_doorbell.Answer();
        if (stream.m_stopping.load(std::memory_order_acquire)) {
            Pulse().MainloopQuit(stream.m_loop, 0);
            return;
        }
        stream.Serve(false);
    }

    static void OnPauseDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        static_cast<PulseStream*>(self)->Serve(false);
    }

    static void OnWritable(pa_stream*, std::size_t, void* self) {
        static_cast<PulseStream*>(self)->Serve(true);
    }

    static void OnRetryDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        static_cast<PulseStream*>(self)->TryServerAgain();
    }

    // A stream that fails while the program plays goes with its connection: both are made
    // again, so that a server that restarts is found again.
    static void OnStreamState(pa_stream* stream, void* self) {
        auto& device = *static_cast<PulseStream*>(self);
        if (PA_STREAM_IS_GOOD(Pulse().StreamGetState(stream))) return;
        if (!device.m_serving) {
            device.m_fallback.DeviceStopped();
            return;
        }
        if (device.m_link.Up()) device.LoseServer();
    }

    static void OnContextState(pa_context* context, void* self) {
        auto& device = *static_cast<PulseStream*>(self);
        const pa_context_state_t state = Pulse().ContextGetState(context);
        if (state == PA_CONTEXT_READY) {
            device.m_link.Restored();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            device.LoseServer();
        }
    }

    std::size_t Writable() override {
        if (m_stream == nullptr || Pulse().StreamGetState(m_stream) != PA_STREAM_READY) return 0;
        const std::size_t bytes = Pulse().StreamWritableSize(m_stream);
        return bytes == static_cast<std::size_t>(-1) ? 0 : bytes / FrameBytes;
    }

    bool Write(std::span<const float> frames) override {
        void* data = nullptr;
        std::size_t bytes = frames.size_bytes();
        if (Pulse().StreamBeginWrite(m_stream, &data, &bytes) < 0 || data == nullptr) return false;
        bytes = std::min(bytes, frames.size_bytes());
        std::memcpy(data, frames.data(), bytes);
        if (Pulse().StreamWrite(m_stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return false;
        // A pool block smaller than asked for leaves the rest for a second block.
        if (bytes < frames.size_bytes()) return Write(frames.subspan(bytes / FrameBytes));
        if (!m_corked) return true;
        m_corked = false;
        return Done(Pulse().StreamCork(m_stream, 0, nullptr, nullptr));
    }

    // A paused stream is closed rather than corked: a server's clock keeps the pace its
    // streams ask for, corked ones too, so only a closed stream lets it sleep. A new stream
    // takes about a round trip to the server before it has room.
    bool Pause() override {
        DropStream();
        return true;
    }
    bool Resume() override { return m_link.Up() && CreateStream(); }

    static bool Done(pa_operation* operation) {
        if (operation == nullptr) return false;
        Pulse().OperationUnref(operation);
        return true;
    }

    ToneQueue& m_queue;
    DeviceFallback& m_fallback;
    StreamFeeder m_feeder;
    pa_mainloop* m_loop = nullptr;
    pa_mainloop_api* m_api = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    Doorbell m_doorbell;
    pa_io_event* m_doorbellEvent = nullptr;
    pa_time_event* m_pauseEvent = nullptr;
    pa_time_event* m_retryEvent = nullptr;
    ServerLink m_link;
    bool m_serving = false;
    bool m_corked = false;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace

PulseOpening OpenPulseStream(ToneQueue& queue, DeviceFallback& fallback, TimePoint deadline) {
    PulseOpening opening;
    if (!LoadPulse(opening.WhyNot)) return opening;
    auto stream = std::make_unique<PulseStream>(queue, fallback);
    if (stream->Open(deadline, opening.WhyNot, opening.ServerSilent)) {
        opening.Device = std::move(stream);
    }
    return opening;
}

}  // namespace audio
