#include "audio/paced_thread.h"

#include <utility>

#include "audio/signal_block.h"
#include "audio/tone_queue.h"

namespace audio {

PacedThread::PacedThread(ToneQueue& queue, Body body) : m_queue(queue) {
    ScopedSignalBlock block;
    m_thread = std::thread([this, body = std::move(body)] { body(m_stop); });
}

void PacedThread::Stop() noexcept {
    if (!m_thread.joinable()) return;
    m_queue.Flush();
    m_stop.store(true, std::memory_order_release);
    m_queue.Wake();
    m_thread.join();
}

}  // namespace audio
