// Runs a fuzz target without libFuzzer, the same way on every build: each
// seed once, then a fixed number of inputs mutated from the seeds by a
// generator with a fixed seed, so a failure repeats. An input that stops the
// run is written to fuzz-failure.bin for the libFuzzer target to replay.
//   fuzzseed_NAME ROUNDS SEED_FILE_OR_DIR...
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Loads the seeds into memory, then passes each input through one lambda that publishes its
// address in current while the target runs. The signal handler and the sanitizer's death callback
// find the input through that pointer and write it out. Mutation draws from a single generator, so
// an input depends on the draws made for earlier rounds as well as on its seed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Weak, so a target may leave this out; its address is then null, which main tests before calling.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

using Bytes = std::vector<std::uint8_t>;

// Not owned. Null between runs, so a death outside the target writes no file.
const Bytes* current = nullptr;

void dumpCurrent() {
    if (!current)
        return;
    if (std::FILE* f = std::fopen("fuzz-failure.bin", "wb")) {
        std::fwrite(current->data(), 1, current->size(), f);
        std::fclose(f);
        std::fprintf(stderr, "the input that failed is in fuzz-failure.bin (%zu bytes)\n",
                     current->size());
    }
    // Cleared so that an abort following the sanitizer's callback does not write the file a second
    // time.
    current = nullptr;
}

void onSignal(int sig) {
    dumpCurrent();
    // With the default action restored, raising the signal again ends the process by that same
    // signal, so the caller sees the true cause.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Edits in the manner of libFuzzer's own: bit flips, edge values, runs of
// one byte, erasures, copies within the input and splices from another seed.
Bytes mutate(Bytes b, const std::vector<Bytes>& seeds, std::mt19937& rng) {
    static const std::uint8_t kEdges[] = {0x00, 0x01, 0x0A, 0x0D, 0x7F, 0x80,
                                          0xC0, 0xDB, 0xDC, 0xDD, 0xFF, '='};
    // Gives an index below n, or 0 for n = 0, where the modulo would divide by zero.
    auto pick = [&](std::size_t n) { return n ? std::size_t(rng() % n) : 0; };
    const int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
        // May equal b.size(), so that insertions can append; edits that touch an existing byte
        // must check for it.
        const std::size_t at = pick(b.size() + 1);
        switch (rng() % 6) {
        case 0:
            if (at < b.size())
                b[at] ^= std::uint8_t(1u << (rng() % 8));
            break;
        case 1:
            if (at < b.size())
                b[at] = kEdges[pick(std::size(kEdges))];
            break;
        case 2:
            b.insert(b.begin() + at, 1 + pick(32), std::uint8_t(rng()));
            break;
        case 3:
            b.erase(b.begin() + at, b.begin() + std::min(b.size(), at + 1 + pick(64)));
            break;
        case 4:
            if (!b.empty()) {
                const std::size_t from = pick(b.size());
                const std::size_t len = std::min(b.size() - from, 1 + pick(256));
                // Copied out first, because a vector must not be given a range of itself to
                // insert.
                const Bytes piece(b.begin() + from, b.begin() + from + len);
                b.insert(b.begin() + at, piece.begin(), piece.end());
            }
            break;
        default: {
            const Bytes& other = seeds[pick(seeds.size())];
            const std::size_t from = pick(other.size());
            const std::size_t len = std::min(other.size() - from, 1 + pick(512));
            // Overwrites rather than inserts, growing only past the end: with 10 bytes, at 8 and
            // len 5, two bytes go and five come, leaving 13. An empty seed gives len 0 and changes
            // nothing.
            b.erase(b.begin() + at, b.begin() + std::min(b.size(), at + len));
            b.insert(b.begin() + at, other.begin() + from, other.begin() + from + len);
            break;
        }
        }
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROUNDS SEED_FILE_OR_DIR...\n", argv[0]);
        return 2;
    }
    const long rounds = std::strtol(argv[1], nullptr, 10);
    std::vector<std::filesystem::path> paths;
    for (int i = 2; i < argc; ++i) {
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    paths.push_back(entry.path());
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    // Directory order is unspecified, and the order of the seeds decides which one each round
    // mutates.
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> seeds;
    for (const auto& p : paths) {
        if (!std::filesystem::is_regular_file(p)) {
            std::fprintf(stderr, "no seed %s\n", p.c_str());
            return 2;
        }
        seeds.push_back(readFile(p));
    }
    // The rounds below take an index modulo the number of seeds, so there must be at least one.
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds\n");
        return 2;
    }

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::signal(SIGABRT, onSignal);
    std::signal(SIGSEGV, onSignal);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(dumpCurrent);

    auto run = [](const Bytes& input) {
        // The mutated input is a temporary that lives until run returns, so the pointer must be
        // cleared before then.
        current = &input;
        LLVMFuzzerTestOneInput(input.data(), input.size());
        current = nullptr;
    };
    for (const Bytes& s : seeds)
        run(s);
    std::mt19937 rng(1);
    for (long i = 0; i < rounds; ++i)
        run(mutate(seeds[i % long(seeds.size())], seeds, rng));
    std::printf("%zu seeds and %ld mutated inputs passed\n", seeds.size(), rounds);
    return 0;
}
