// Runs a fuzz target without libFuzzer: every file of the seed corpus given on the command
// line, then a fixed series of generated inputs (so each CI build exercises the target).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A file that cannot be opened yields an empty vector, which is then run and counted like an empty
// input.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void RunFile(const std::filesystem::path& path, size_t& count)
{
    const auto bytes = ReadAll(path);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    ++count;
}

} // namespace

// Seeds run unchanged first and are kept for the mutations below; a path that does not exist is
// skipped silently. Reaching the end means success, as a failed check aborts the process inside
// the target.
int main(int argc, char** argv)
{
    size_t count = 0;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
                if (entry.is_regular_file()) {
                    RunFile(entry.path(), count);
                    seeds.push_back(ReadAll(entry.path()));
                }
            }
        } else if (std::filesystem::exists(arg)) {
            RunFile(arg, count);
            seeds.push_back(ReadAll(arg));
        }
    }

    // Generated inputs: random bytes, and seeds with random bytes flipped, cut or repeated.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    // A xorshift generator with a fixed start, so the same seeds in the same order give the same
    // inputs on each run. The state must not be zero, because it would stay zero.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<uint8_t> input;
    for (int round = 0; round < 20000; ++round) {
        input.clear();
        // Without seeds the first test short-circuits and every round makes random bytes; with
        // seeds, about half the rounds mutate one.
        if (!seeds.empty() && (next() % 2) == 0) {
            input = seeds[next() % seeds.size()];
            const size_t flips = 1 + next() % 4;
            for (size_t f = 0; f < flips && !input.empty(); ++f) {
                input[next() % input.size()] = static_cast<uint8_t>(next());
            }
            // About one mutated input in four is cut to a strictly shorter length, possibly to
            // nothing: 10 bytes become 0 to 9.
            if ((next() % 4) == 0 && !input.empty()) {
                input.resize(next() % input.size());
            }
        } else {
            // Lengths run from 0 to 255, so the target also meets empty input here.
            const size_t size = next() % 256;
            for (size_t b = 0; b < size; ++b) {
                input.push_back(static_cast<uint8_t>(next()));
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
        ++count;
    }
    std::cout << "replayed " << count << " inputs\n";
    return 0;
}
