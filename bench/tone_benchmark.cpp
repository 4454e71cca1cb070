// The tone renderer: how many samples it makes per second of one core, as the audio thread
// asks for them (a device buffer at a time), over a run of keyed notes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "audio/tone_queue.h"

namespace {

constexpr int Rate = 48000;
constexpr std::size_t DeviceBuffer = 256;

void KeepFed(audio::ToneQueue& queue, int& count) {
    // A dot and its gap, at a tick's length, alternating for as long as there is room.
    while (queue.Push({count % 2 == 0 ? 950 : 0, 2637})) ++count;
}

// Samples rendered per second of CPU, and that over the sample rate: how many times real time.
void ReportRealTime(benchmark::State& state) {
    const auto samples = static_cast<double>(state.iterations()) * DeviceBuffer;
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["times_real_time"] =
        benchmark::Counter(samples / Rate, benchmark::Counter::kIsRate);
}

void RenderKeyedNotes(benchmark::State& state) {
    audio::ToneQueue queue(Rate);
    std::array<float, DeviceBuffer> buffer{};
    int count = 0;
    for (auto _ : state) {
        KeepFed(queue, count);
        queue.Render(buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    ReportRealTime(state);
}
BENCHMARK(RenderKeyedNotes);

void RenderSteadyTone(benchmark::State& state) {
    audio::ToneQueue queue(Rate);
    std::array<float, DeviceBuffer> buffer{};
    for (auto _ : state) {
        if (queue.ReadProgress().FramesLeft < static_cast<std::int64_t>(DeviceBuffer) * 2) {
            queue.Push({950, 1 << 24});
        }
        queue.Render(buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    ReportRealTime(state);
}
BENCHMARK(RenderSteadyTone);

}  // namespace
