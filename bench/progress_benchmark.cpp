// The progress report on a long history: 10,000 sessions read from the file, parsed and
// charted, as `vekmc1 --progress` does. The goal is well under a second for the whole run;
// bench/progress_report.py times the program itself on the same kind of file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "practice/koch.h"
#include "practice/progress.h"
#include "practice/progress_file.h"
#include "practice/progress_report.h"

namespace {

namespace fs = std::filesystem;

constexpr int Sessions = 10'000;

// Lessons climbing from 1 to 35, 100 characters a session, about 90% right.
fs::path WriteHistory() {
    const fs::path folder = fs::temp_directory_path() / "vekmc1-progress-benchmark";
    fs::create_directories(folder);
    std::ofstream file(practice::ProgressFile(folder), std::ios::trunc);
    file << practice::ProgressHeader << '\n';
    std::mt19937 engine(1);
    for (int number = 0; number < Sessions; ++number) {
        practice::SessionRecord record;
        record.StartedAt = "2026-01-01T08:00:00+0000";
        record.Lesson =
            std::min(practice::LastLesson, 1 + number * practice::LastLesson / Sessions);
        record.Seconds = 300;
        record.WordsPerMinute = 13;
        const std::string_view characters = practice::LessonCharacters(record.Lesson);
        std::string sent, typed;
        for (int k = 0; k < 100; ++k) {
            const char character = characters[engine() % characters.size()];
            sent += character;
            const auto outcome = static_cast<unsigned>(engine() % 100);
            if (outcome < 90) typed += character;
            if (outcome >= 95) typed += characters[engine() % characters.size()];
        }
        record.Score.Add(practice::Align(sent, typed));
        file << practice::FormatRecord(record);
    }
    return folder;
}

void ProgressReportOf10000Sessions(benchmark::State& state) {
    static const fs::path folder = WriteHistory();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const practice::PrintedReport report = practice::ReportOnProgress(folder, {true, true});
        bytes = report.Output.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["sessions"] = Sessions;
    state.counters["report_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(ProgressReportOf10000Sessions)->Unit(benchmark::kMillisecond);

}  // namespace
