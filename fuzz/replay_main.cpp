// Stands in for libFuzzer where it is not there (g++): every file named on the command line,
// and every file in a folder named there, is given to LLVMFuzzerTestOneInput once, in order.
// A failed check aborts, as under libFuzzer; a name that cannot be read, or a folder with
// nothing in it, is an error too, so that a corpus gone missing never passes as replayed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

struct ReplayError {
    std::string Message;
};

std::vector<fs::path> InputsIn(const fs::path& name) {
    std::error_code error;
    if (!fs::is_directory(name, error)) {
        if (!fs::is_regular_file(name, error)) throw ReplayError{name.string() + ": no such input"};
        return {name};
    }
    std::vector<fs::path> inputs;
    fs::directory_iterator entries(name, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        if (entries->is_regular_file(error)) inputs.push_back(entries->path());
    }
    if (error) throw ReplayError{name.string() + ": " + error.message()};
    if (inputs.empty()) throw ReplayError{name.string() + ": a folder with no inputs"};
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

void Replay(const fs::path& input) {
    std::ifstream file(input, std::ios::binary);
    if (!file) throw ReplayError{input.string() + ": cannot be opened"};
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    if (file.bad()) throw ReplayError{input.string() + ": cannot be read"};
    // A buffer of exactly the input's size, never null, as libFuzzer hands over: the
    // sanitizers then see a read past its end.
    const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s INPUT-OR-FOLDER...\n", argv[0]);
        return 2;
    }
    try {
        std::size_t replayed = 0;
        for (int index = 1; index < argc; ++index) {
            for (const fs::path& input : InputsIn(argv[index])) {
                Replay(input);
                ++replayed;
            }
        }
        std::printf("%s: %zu inputs replayed\n", argv[0], replayed);
    } catch (const ReplayError& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.Message.c_str());
        return 1;
    }
    return 0;
}
