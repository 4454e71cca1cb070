// Drawing the material for copy on the air. The goal is 100,000 calls in well under a second,
// the drawer's set-up included, as a session makes it once (bench/suites/material.py holds the
// figure to it); words, contacts and a book's words beside it, which have no goal.
// bench/tools/callsign_distribution.cpp prints what the calls are.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "console/random.h"
#include "material/callsigns.h"
#include "material/qso.h"
#include "material/text_words.h"
#include "material/words.h"

namespace {

constexpr int Calls = 100'000;

void Callsigns100000(benchmark::State& state) {
    console::Random random;
    random.SeedWith(1);
    std::size_t characters = 0;
    for (auto _ : state) {
        const material::CallsignDrawer drawer;
        for (int k = 0; k < Calls; ++k) characters += drawer.Draw(random).size();
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * Calls);
}
BENCHMARK(Callsigns100000)->Unit(benchmark::kMillisecond);

// Lesson 20's characters, and every letter and figure.
void Words100000(benchmark::State& state) {
    const char* const characters =
        state.range(0) == 20 ? "KMURESNAPTLWIJZFOYVG5" : "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    console::Random random;
    random.SeedWith(1);
    std::size_t letters = 0;
    for (auto _ : state) {
        material::WordDrawer drawer(characters);
        for (int k = 0; k < Calls; ++k) letters += drawer.Draw(random).size();
        benchmark::DoNotOptimize(letters);
    }
    state.SetItemsProcessed(state.iterations() * Calls);
}
BENCHMARK(Words100000)->Arg(20)->Arg(35)->Unit(benchmark::kMillisecond);

void Contacts(benchmark::State& state) {
    console::Random random;
    random.SeedWith(1);
    for (auto _ : state) benchmark::DoNotOptimize(material::GenerateQso(random));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Contacts);

// A megabyte of prose, read a word at a time.
void BookWords(benchmark::State& state) {
    std::string book;
    while (book.size() < 1'000'000)
        book += "\u2014 Call me Ishmael. Some years ago, never mind how long";
    std::size_t words = 0;
    for (auto _ : state) {
        std::istringstream text(book);
        material::TextWords reader(text);
        while (reader.Next()) ++words;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(book.size()));
    benchmark::DoNotOptimize(words);
}
BENCHMARK(BookWords)->Unit(benchmark::kMillisecond);

}  // namespace
