// A book cut into pieces, each rendered in a process of its own, as many at once as there
// are jobs. Processes, not threads: a render runs in a console session, and the session, the
// settings and the pitch are the program's one set, kept by a single thread; a process of its
// own gives each piece a set of its own and leaves the render as it is, line for line. What
// the processes share and how each waits is written down in README.md beside this file.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/descriptor.h"
#include "console/printable.h"
#include "console/program_error.h"
#include "console/signals.h"
#include "console/sound_settings.h"
#include "console/text_file.h"
#include "morse/sender.h"
#include "render/chapters.h"
#include "render/output_file.h"
#include "render/progress_bar.h"
#include "render/render_device.h"
#include "render/render_parts.h"

namespace render {

namespace {

// A piece's process ends with 0 when its file is in place, 1 when it failed (its message in
// the messages' pipe), PieceSilent when its text had nothing that sounds, 128 + a signal.
constexpr int PieceSilent = 3;
constexpr int UnexpectedFailure = 70;
constexpr std::size_t LongestMessage = 1000;  // written at once: under PIPE_BUF
// A pipe this large holds a chapter of most books whole, so reading moves on to the next
// chapter while the last is still being rendered.
constexpr int PipeBytes = 1 << 20;
constexpr std::size_t TextBuffered = 64 * 1024;
constexpr int LongestWait = 250;  // milliseconds; the bar is drawn again after each
constexpr auto StopGrace = std::chrono::seconds(5);

// A piece that failed; its message is the one line for standard error.
struct PieceFailed {
    std::string Message;
};

std::string Quoted(const std::string& text) { return "'" + console::Printable(text) + "'"; }

// A piece's process watches its own terminating signals, whatever the program it was started
// from had set: the book stops a piece with SIGTERM, a parent that goes sends it too, and a
// Ctrl-C at the terminal reaches every process of the book.
volatile std::sig_atomic_t g_pieceSignal = 0;

extern "C" void OnPieceSignal(int signal) {
    if (g_pieceSignal == 0) g_pieceSignal = signal;
}

void WatchPieceSignals() {
    struct sigaction action {};
    action.sa_handler = &OnPieceSignal;  // no SA_RESTART: a wait ends at the signal
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ::sigaction(signal, &action, nullptr);
}

int JobsAvailable() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return std::max(CPU_COUNT(&cores), 1);
}

// Counters in memory shared with the pieces' processes: each piece under way stores in its
// slot the samples it has written, and the book reads them for its bar. Without the memory
// the bar moves only as pieces are done.
class SharedFrames {
public:
    explicit SharedFrames(int slots) : m_bytes(sizeof(std::atomic<std::int64_t>) * slots) {
        void* memory =
            ::mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        m_slots = static_cast<std::atomic<std::int64_t>*>(memory);
        for (int slot = 0; slot < slots; ++slot) new (&m_slots[slot]) std::atomic<std::int64_t>(0);
    }
    ~SharedFrames() {
        if (m_slots != nullptr) ::munmap(m_slots, m_bytes);
    }
    SharedFrames(const SharedFrames&) = delete;
    SharedFrames& operator=(const SharedFrames&) = delete;

    std::atomic<std::int64_t>* Slot(int slot) { return m_slots ? &m_slots[slot] : nullptr; }
    std::int64_t Read(int slot) const {
        return m_slots ? m_slots[slot].load(std::memory_order_relaxed) : 0;
    }

private:
    std::size_t m_bytes;
    std::atomic<std::int64_t>* m_slots = nullptr;
};

// The other end of a pipe: a piece's process, which reads the text from standard input and
// writes its file. Never returns, so that nothing of the parent is unwound here.
[[noreturn]] void RunPiece(const Request& request, const std::string& name, pid_t parent, int text,
                           int messages, const std::vector<int>& parentsEnds,
                           std::atomic<std::int64_t>* framesWritten) {
    WatchPieceSignals();
    // A parent that goes takes its pieces with it, each taking its temporary file away.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(128 + SIGTERM);
    // Only the parent may hold a pipe's writing end, or the piece would wait for ever.
    for (const int descriptor : parentsEnds) ::close(descriptor);
    ::dup2(text, STDIN_FILENO);
    if (text != STDIN_FILENO) ::close(text);
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    Request piece = request;
    piece.Input = "-";
    piece.Chapters = false;
    piece.SplitMinutes.reset();
    int status = UnexpectedFailure;
    std::string message;
    // The piece's whole program: every way out ends the process here.
    try {
        const Outcome outcome = RenderOne(
            piece, name, Progress::Hidden, [] { return int{g_pieceSignal}; }, framesWritten);
        status = outcome.Silent ? PieceSilent : outcome.Status;
        message = outcome.Message;
    } catch (const std::exception& error) {
        message = std::string("vekmc1: unexpected failure: ") + error.what();
    } catch (...) {
        message = "vekmc1: unexpected failure";
    }
    if (status != 0 && status != PieceSilent && !message.empty()) {
        message = message.substr(0, LongestMessage) + "\n";
        [[maybe_unused]] const ssize_t written = ::write(messages, message.data(), message.size());
    }
    ::_exit(status);
}

// The pieces under way and done: the parent's side. Text is handed to the piece under way
// through its pipe; a piece's process is started at its first text, once a job is free.
class Book final : public ChapterCutter::Sink {
public:
    Book(const Request& request, std::function<int()> pendingSignal, double tickSeconds,
         std::function<std::uint64_t()> bytesRead)
        : m_request(request),
          m_pendingSignal(std::move(pendingSignal)),
          m_tickSeconds(tickSeconds),
          m_bytesRead(std::move(bytesRead)),
          m_jobs(request.Jobs.value_or(JobsAvailable())),
          m_frames(m_jobs) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) FailSystem("cannot make a pipe");
        m_messages.emplace(ends[0]);
        m_messagesIn.emplace(ends[1]);
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    }
    // Stops every piece still under way: on a failure, a signal, or any unwinding.
    ~Book() { StopAll(); }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    void Text(std::string_view text) override {
        if (m_current == nullptr) Start();
        m_buffer += text;
        if (m_buffer.size() >= TextBuffered) Flush();
    }

    void EndPiece(double ticks) override {
        Flush();
        m_current->Text.Close();
        m_current->Seconds = ticks * m_tickSeconds;
        m_current->Bytes = m_bytesRead() - m_current->Bytes;
        m_current = nullptr;
    }

    // Waits for every piece to be done; gives the render's outcome.
    Outcome Finish() {
        while (!m_running.empty()) Await(-1);
        if (m_started == 0) return NoText(ShownInputName(m_request.Input));
        return {};
    }

    // The sound written so far, in seconds.
    double SecondsWritten() const {
        double seconds = m_secondsDone;
        for (const Piece& piece : m_running) seconds += SecondsOf(piece);
        return seconds;
    }
    // How many bytes of the input that sound stands for: those of the pieces done, and a share
    // of each one under way whose text is whole.
    double BytesWritten() const {
        auto bytes = static_cast<double>(m_bytesDone);
        for (const Piece& piece : m_running) {
            if (piece.Text.Get() < 0 && piece.Seconds > 0.0) {
                bytes += static_cast<double>(piece.Bytes) *
                         std::min(SecondsOf(piece) / piece.Seconds, 1.0);
            }
        }
        return bytes;
    }

private:
    struct Piece {
        Piece(std::string name, pid_t process, int text, std::uint64_t bytes, int slot)
            : Name(std::move(name)),
              Slot(slot),
              Process(process),
              Watch(static_cast<int>(::syscall(SYS_pidfd_open, process, 0))),
              Text(text),
              Bytes(bytes) {}

        std::string Name;
        int Slot;  // of the shared counters
        pid_t Process;
        console::Descriptor Watch;  // a pidfd: readable once the process has ended
        console::Descriptor Text;   // the pipe's writing end, open until the piece is whole
        double Seconds = 0.0;
        std::uint64_t Bytes;  // of the input: where it began, then how many it took
    };

    double SecondsOf(const Piece& piece) const {
        return static_cast<double>(m_frames.Read(piece.Slot)) / m_request.Sound.Rate;
    }

    int FreeSlot() const {
        for (int slot = 0;; ++slot) {
            if (std::none_of(m_running.begin(), m_running.end(),
                             [&](const Piece& piece) { return piece.Slot == slot; })) {
                return slot;
            }
        }
    }

    void Start() {
        while (static_cast<int>(m_running.size()) >= m_jobs) Await(-1);
        const std::string name = PieceName(m_request.Output, m_started + 1);
        if (m_request.Input != "-" && SameFile(m_request.Input, name)) {
            throw PieceFailed{"vekmc1: the output " + Quoted(name) + " is the input file itself"};
        }
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) FailSystem("cannot make a pipe");
        console::Descriptor reading(ends[0]);
        console::Descriptor writing(ends[1]);
        ::fcntl(writing.Get(), F_SETPIPE_SZ, PipeBytes);  // where the system allows it
        ::fcntl(writing.Get(), F_SETFL, O_NONBLOCK);
        std::vector<int> parentsEnds{m_messages->Get(), writing.Get()};
        for (const Piece& other : m_running) {
            if (other.Text.Get() >= 0) parentsEnds.push_back(other.Text.Get());
            if (other.Watch.Get() >= 0) parentsEnds.push_back(other.Watch.Get());
        }
        const int slot = FreeSlot();  // one of m_jobs, as fewer are under way
        if (std::atomic<std::int64_t>* frames = m_frames.Slot(slot)) frames->store(0);
        std::fflush(nullptr);  // nothing buffered is written twice
        const pid_t parent = ::getpid();
        const pid_t process = ::fork();
        if (process < 0) FailSystem("cannot start a process");
        if (process == 0) {
            RunPiece(m_request, name, parent, reading.Get(), m_messagesIn->Get(), parentsEnds,
                     m_frames.Slot(slot));
        }
        m_current = &m_running.emplace_back(
            name, process, ::fcntl(writing.Get(), F_DUPFD_CLOEXEC, 0), m_bytesRead(), slot);
        ++m_started;
    }

    [[noreturn]] static void FailSystem(const std::string& what) {
        console::Fail(console::DeviceIoError, what + ": " + std::strerror(errno));
    }

    // Hands the buffered text to the piece under way, waiting while its pipe is full.
    void Flush() {
        std::size_t done = 0;
        const int descriptor = m_current->Text.Get();
        while (done < m_buffer.size()) {
            const ssize_t count =
                ::write(descriptor, m_buffer.data() + done, m_buffer.size() - done);
            if (count > 0) {
                done += static_cast<std::size_t>(count);
            } else if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
                Await(descriptor);
            } else {
                // The piece's process has gone without reading on: its end says why.
                const std::string name = m_current->Name;
                while (m_current != nullptr) Await(-1);  // raises as a failed end is taken in
                throw PieceFailed{"vekmc1: the render of " + Quoted(name) +
                                  " stopped reading its text"};
            }
        }
        m_buffer.clear();
    }

    // One wait of at most LongestWait: for a piece's process to end or, when writing is
    // given, for room in that pipe. Then a signal ends the book, and the pieces ended are
    // taken in; a failed one ends the book too.
    void Await(int writing) {
        std::vector<pollfd> watched;
        if (writing >= 0) watched.push_back({writing, POLLOUT, 0});
        for (const Piece& piece : m_running) watched.push_back({piece.Watch.Get(), POLLIN, 0});
        ::poll(watched.data(), watched.size(), LongestWait);
        if (const int signal = m_pendingSignal ? m_pendingSignal() : 0) {
            throw console::Interrupted{signal};
        }
        TakeEnded();
        console::StepBoundary();  // the bar, and any signal the device knows of
    }

    void TakeEnded() {
        for (auto piece = m_running.begin(); piece != m_running.end();) {
            int status = 0;
            if (::waitpid(piece->Process, &status, WNOHANG) != piece->Process) {
                ++piece;
                continue;
            }
            const bool done = WIFEXITED(status) &&
                              (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == PieceSilent);
            if (!done) {
                std::string why = WhyItFailed(*piece, status);
                if (&*piece == m_current) m_current = nullptr;
                m_running.erase(piece);
                throw PieceFailed{std::move(why)};
            }
            m_secondsDone += piece->Seconds;
            m_bytesDone += piece->Bytes;
            if (&*piece == m_current) m_current = nullptr;
            piece = m_running.erase(piece);
        }
    }

    std::string WhyItFailed(const Piece& piece, int status) {
        char message[LongestMessage + 2] = {};
        const ssize_t got = ::read(m_messages->Get(), message, LongestMessage + 1);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && got > 0) {
            std::string text(message, static_cast<std::size_t>(got));
            text = text.substr(0, text.find('\n'));
            return text;
        }
        const int signal = WIFSIGNALED(status) ? WTERMSIG(status)
                           : WIFEXITED(status) && WEXITSTATUS(status) > 128
                               ? WEXITSTATUS(status) - 128
                               : 0;
        if (signal != 0) {
            return "vekmc1: the render of " + Quoted(piece.Name) + " was ended by signal " +
                   std::to_string(signal) + " (" + ::strsignal(signal) + ")";
        }
        return "vekmc1: the render of " + Quoted(piece.Name) + " failed with status " +
               std::to_string(WEXITSTATUS(status));
    }

    // Asks every piece under way to stop, each taking its temporary file away, and waits for
    // them; one that has not gone after StopGrace is killed. Never raises.
    void StopAll() noexcept {
        for (Piece& piece : m_running) {
            piece.Text.Close();
            ::kill(piece.Process, SIGTERM);
        }
        const auto deadline = std::chrono::steady_clock::now() + StopGrace;
        for (Piece& piece : m_running) {
            while (::waitpid(piece.Process, nullptr, WNOHANG) == 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) {
                    ::kill(piece.Process, SIGKILL);
                    ::waitpid(piece.Process, nullptr, 0);  // a killed process ends at once
                    break;
                }
                pollfd ended{piece.Watch.Get(), POLLIN, 0};
                ::poll(&ended, 1, static_cast<int>(std::min<long long>(left.count(), LongestWait)));
            }
        }
        m_running.clear();
    }

    const Request& m_request;
    std::function<int()> m_pendingSignal;
    double m_tickSeconds;
    std::function<std::uint64_t()> m_bytesRead;
    int m_jobs;
    SharedFrames m_frames;
    std::optional<console::Descriptor> m_messages;    // read by the parent
    std::optional<console::Descriptor> m_messagesIn;  // written by the pieces
    std::list<Piece> m_running;  // the pieces under way; never moved, for their descriptors
    Piece* m_current = nullptr;  // the one the text goes to
    int m_started = 0;
    std::string m_buffer;
    double m_secondsDone = 0.0;
    std::uint64_t m_bytesDone = 0;
};

}  // namespace

Outcome RenderBook(const Request& request, const std::function<int()>& pendingSignal) {
    const IgnoredSignal brokenPipe(SIGPIPE);
    const double tickSeconds = console::TickSeconds(request.Sound).value_or(5.0 / 91.0);
    // The reading's session: it waits for the input and sees signals; it plays nothing.
    RenderDevice device(
        request.Sound, [](std::span<const float>) {}, pendingSignal);
    const console::Session session(device);
    ProgressBar bar(stderr);
    std::function<void()> drawBar;  // while the book is under way
    const ProgressAtSteps barAtSteps([&] {
        if (drawBar) drawBar();
    });
    try {
        UseSpacing(request);
        const bool onTheAir = request.Sound.Timing == console::Timing::Standard;
        // The pieces' rhythm, for --split: in standard timing each blank counts, where the
        // sender makes a run of them one gap, so the pieces come out a little short of it.
        const morse::Sender sender(request.Sound,
                                   onTheAir ? morse::Sender::Characters::OfTheAir
                                            : morse::Sender::Characters::LettersAndFigures);
        ChapterRules rules;
        rules.AtHeadings = request.Chapters;
        rules.CodePage = !onTheAir;
        rules.LengthOf = [&](unsigned char character) {
            const auto capital =
                static_cast<char>(character < 0x80 ? std::toupper(character) : character);
            return CharacterLength{sender.CodeLength(capital),
                                   sender.PauseLength(morse::TextSending(capital).After)};
        };
        if (request.SplitMinutes) rules.Longest = *request.SplitMinutes * 60.0 / tickSeconds;
        console::TextFile file = OpenInput(request);
        if (!file.DataLeft()) return NoText(ShownInputName(request.Input));
        Book book(request, pendingSignal, tickSeconds, [&] { return file.BytesTaken(); });
        drawBar = [&] {
            const std::optional<std::uint64_t> size = file.Size();
            std::optional<double> part;
            if (size && *size > 0) part = book.BytesWritten() / static_cast<double>(*size);
            bar.Update(part, book.SecondsWritten());
        };
        // Before the book and the file go.
        struct Forget {
            std::function<void()>& Draw;
            ~Forget() { Draw = nullptr; }
        } forget{drawBar};
        ChapterCutter cutter(rules, book);
        bool firstLine = true;
        do {
            file.BeginLine();
            if (!firstLine) cutter.LineEnd();
            firstLine = false;
            while (const std::optional<unsigned char> next = file.NextCharacter()) {
                cutter.Character(*next);
            }
        } while (file.DataLeft());
        cutter.Finish();
        return book.Finish();
    } catch (const PieceFailed& failure) {
        return {1, failure.Message, {}};
    } catch (const console::ProgramError& error) {
        return {1, "vekmc1: " + error.Cause, {}};
    } catch (const console::Interrupted& interrupted) {
        return {128 + interrupted.Signal, {}, {}};
    }
}

}  // namespace render
