// Writes the benchmark's monitor traffic to standard output, one update a
// line, for packet-host --stdin: as fast as the pipe takes it, or paced to a
// rate on an absolute schedule (so a late write does not slow the rest).
// Usage: bench_feed --count N [--rate PER_SECOND] [--half | --shown-every N]
#include "traffic.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

bool writeAll(const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    long long count = 0;
    double rate = 0;
    int shownEvery = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--count" && i + 1 < argc)
            count = std::stoll(argv[++i]);
        else if (a == "--rate" && i + 1 < argc)
            rate = std::stod(argv[++i]);
        else if (a == "--half")
            shownEvery = 2;
        else if (a == "--shown-every" && i + 1 < argc)
            shownEvery = std::max(1, std::stoi(argv[++i]));
        else {
            std::fprintf(
                stderr,
                "usage: bench_feed --count N [--rate PER_SECOND] [--half | --shown-every N]\n");
            return 2;
        }
    }
    if (rate <= 0) {
        QByteArray chunk;
        for (long long s = 1; s <= count; ++s) {
            chunk += bench::trafficLine(s, 0, shownEvery) + '\n';
            if (chunk.size() >= 65536 || s == count) {
                if (!writeAll(chunk))
                    return 1;
                chunk.clear();
            }
        }
        return 0;
    }
    const int64_t start = bench::monotonicNs();
    for (long long s = 1; s <= count; ++s) {
        const int64_t due = start + int64_t(double(s - 1) * 1e9 / rate);
        const timespec ts{time_t(due / 1000000000), long(due % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
        if (!writeAll(bench::trafficLine(s, bench::monotonicNs(), shownEvery) + '\n'))
            return 1;
    }
    return 0;
}
