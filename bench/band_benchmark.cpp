// The band conditions against their budget. A render with noise, fading, two other stations
// and static must run at 300 times real time or more at 48 kHz as WAV: 69 ns a sample for
// everything, the tone, the conditions and the file. Here the conditions alone, a device
// buffer at a time as the sound thread would ask for them, and the whole chain of a render.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "audio/tone_queue.h"
#include "band/receiver.h"
#include "sound_outputs/sound_file_writer.h"

namespace {

constexpr int Rate = 48000;
constexpr double BudgetNanoseconds = 1e9 / (300.0 * Rate);  // 69.4 ns

// Twenty words a minute: a dot and a dash with their gaps, over and over.
band::Schedule Keying() {
    constexpr std::int64_t Unit = Rate * 60 / 1000;
    band::Schedule schedule;
    for (int n = 0; n < 200; ++n) {
        schedule.insert(schedule.end(),
                        {{true, Unit}, {false, Unit}, {true, 3 * Unit}, {false, 3 * Unit}});
    }
    return schedule;
}

// What the goal names: noise, fading, two other stations and static.
band::Conditions Goal() {
    band::Conditions conditions;
    conditions.SnrDb = 0.0;
    conditions.Fade = band::Fading::Rayleigh(0.5);
    conditions.StaticLevel = 5.0;
    conditions.Stations = {{150.0, -3.0, Keying(), true}, {-220.0, -8.0, Keying(), true}};
    return conditions;
}

// And all of it at once: the poor two-path profile and a chirp besides.
band::Conditions Everything() {
    band::Conditions conditions = Goal();
    conditions.Fade = band::ProfileConditions(band::Profile::Poor).Fade;
    conditions.ChirpHz = 60.0;
    return conditions;
}

void KeepFed(audio::ToneQueue& queue, int& count) {
    while (queue.Push({count % 2 == 0 ? 950 : 0, count % 4 < 2 ? 2880 : 8640})) ++count;
}

void ReportAgainstBudget(benchmark::State& state, std::size_t framesPerIteration) {
    const auto samples =
        static_cast<double>(state.iterations()) * static_cast<double>(framesPerIteration);
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["times_real_time"] =
        benchmark::Counter(samples / Rate, benchmark::Counter::kIsRate);
    // Seconds a sample, shown in nanoseconds by the report's own prefix.
    state.counters["per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["budget_ns"] = BudgetNanoseconds;
}

// The conditions alone, on the wanted signal rendered beforehand, 256 samples a call.
void Conditions(benchmark::State& state, const band::Conditions& conditions) {
    constexpr std::size_t Buffer = 256;
    audio::ToneQueue queue(Rate);
    std::vector<float> wanted(static_cast<std::size_t>(Rate) * 10);
    int count = 0;
    for (std::size_t start = 0; start < wanted.size(); start += Buffer) {
        KeepFed(queue, count);
        queue.Render(std::span<float>(wanted).subspan(start, Buffer));
    }
    band::Receiver receiver(conditions, {Rate, 950.0, audio::ToneQueue::Amplitude}, 1);
    std::vector<float> buffer(Buffer);
    std::size_t at = 0;
    for (auto _ : state) {
        std::copy_n(wanted.begin() + static_cast<std::ptrdiff_t>(at), Buffer, buffer.begin());
        at = (at + Buffer) % wanted.size();
        receiver.Process(buffer);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    ReportAgainstBudget(state, Buffer);
}
BENCHMARK_CAPTURE(Conditions, Goal, Goal());
BENCHMARK_CAPTURE(Conditions, Everything, Everything());

// The render's chain in one process: the tone, the conditions, and a 16-bit WAV written
// through libsndfile onto a descriptor as the render writes its files (here /dev/null).
void RenderToWav(benchmark::State& state) {
    constexpr std::size_t Block = 4096;
    const int descriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    {
        audio::SoundFileWriter writer(descriptor, "/dev/null",
                                      {audio::SoundFormat::Wav, Rate, std::nullopt});
        audio::ToneQueue queue(Rate);
        band::Receiver receiver(Goal(), {Rate, 950.0, audio::ToneQueue::Amplitude}, 1);
        std::vector<float> buffer(Block);
        int count = 0;
        for (auto _ : state) {
            KeepFed(queue, count);
            queue.Render(buffer);
            receiver.Process(buffer);
            if (!writer.Write(buffer)) {
                state.SkipWithError("the WAV writer failed");
                break;
            }
        }
        writer.Finish();
    }
    ::close(descriptor);
    ReportAgainstBudget(state, Block);
}
BENCHMARK(RenderToWav);

}  // namespace
