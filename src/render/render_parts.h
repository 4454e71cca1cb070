#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "render/render.h"

namespace console {
class TextFile;
}

namespace render {

// The parts of a render that a book's render shares with the render of a single file.

// A signal ignored for a scope. At a limit on file sizes the system would end the program
// with SIGXFSZ and leave the temporary file behind; ignored, the write fails instead, and the
// render ends cleanly. A book's render writes to pipes whose reader may be gone: SIGPIPE.
class IgnoredSignal {
public:
    explicit IgnoredSignal(int signal);
    ~IgnoredSignal();
    IgnoredSignal(const IgnoredSignal&) = delete;
    IgnoredSignal& operator=(const IgnoredSignal&) = delete;

private:
    int m_signal;
    struct sigaction m_old {};
};

// The bar is drawn at every step boundary as well as when samples are handed over: a text
// that never sounds (endless NUL bytes) hands nothing over, but each refill of its buffer is a
// step. The step hook is the render's for as long as this lasts.
class ProgressAtSteps {
public:
    explicit ProgressAtSteps(std::function<void()> draw);
    ~ProgressAtSteps();
    ProgressAtSteps(const ProgressAtSteps&) = delete;
    ProgressAtSteps& operator=(const ProgressAtSteps&) = delete;

private:
    static void Draw();
    std::function<void()> m_draw;
};

// Without a level the gaps keep the values the program starts with, one second each.
void UseSpacing(const Request& request);

// A render reads as cat would, a named pipe waiting for its writer. In the program's own
// timing it takes a UTF-8 character as one character of the code page; standard timing's
// sender reads UTF-8 itself.
console::TextFile OpenInput(const Request& request);
std::string ShownInputName(const std::string& name);

// An empty text, or one with nothing that sounds.
Outcome NoText(const std::string& shownName);

// The text, or the random groups, of the request into one file, named output. Within a
// console session of its own; the progress bar only when asked, on a terminal. The samples
// written so far are stored in framesWritten at every step, when it is given.
enum class Progress { Shown, Hidden };
Outcome RenderOne(const Request& request, const std::string& output, Progress progress,
                  const std::function<int()>& pendingSignal,
                  std::atomic<std::int64_t>* framesWritten = nullptr);

// The text cut into pieces, each rendered in a process of its own.
Outcome RenderBook(const Request& request, const std::function<int()>& pendingSignal);

}  // namespace render
