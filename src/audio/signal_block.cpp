#include "audio/signal_block.h"

#include <pthread.h>

#include <initializer_list>

namespace audio {

ScopedSignalBlock::ScopedSignalBlock() {
    sigset_t set;
    sigfillset(&set);
    // A fault on the thread itself must still be delivered there.
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
}

ScopedSignalBlock::~ScopedSignalBlock() { ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }

}  // namespace audio
