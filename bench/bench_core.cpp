// In-process figures: the watch filter core (exact and callsign matching)
// and the main window's arrival path (filter, both views, cap), each beside
// a memmem search for the same watched text over the same arrivals, timed in alternate passes
// ("filter/typical": side_ns and base_ns); bench/run.py turns them into ratios. For the mix of
// every arrival a hit the baseline also copies each hit once into a buffer: the least that
// showing a hit takes. Run:
// QT_QPA_PLATFORM=offscreen build/bench/bench_core
#include "arrivalmix.h"
#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter.h"
#include "monitor/frmfilt.h"
#include "platform/widgets/linkbox.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

struct Mix {
    const char* name;
    QList<QByteArray> arrivals;
    bool copyHits = false; // the baseline copies each hit once
};

std::vector<Mix> coreMixes() {
    std::vector<Mix> m;
    m.push_back({"typical", bench::typicalArrivals(2000, 10)});
    m.push_back({"every-hit", bench::typicalArrivals(2000, 1), true});
    for (const bool hit : {false, true}) {
        m.push_back({hit ? "1MB-hit" : "1MB-miss", {bench::largeArrival(1 << 20, hit)}});
        m.push_back({hit ? "16MB-hit" : "16MB-miss", {bench::largeArrival(16 << 20, hit)}});
    }
    return m;
}

using Clock = std::chrono::steady_clock;

// Times one side against the memmem baseline in alternate passes over the
// same arrivals, so that both meet the same load on the machine; reports the
// nanoseconds of one pass of each (side_ns, base_ns).
template <class Side> void runPair(benchmark::State& state, const Mix& mix, Side side) {
    double sideNs = 0, baseNs = 0;
    QByteArray buffer;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const auto& a : mix.arrivals) {
            const bool hit = bench::searchWatched(a);
            if (hit && mix.copyHits) {
                buffer.resize(a.size());
                std::memcpy(buffer.data(), a.constData(), std::size_t(a.size()));
                benchmark::DoNotOptimize(buffer.data());
            }
            benchmark::DoNotOptimize(hit);
        }
        const auto t1 = Clock::now();
        for (const auto& a : mix.arrivals)
            side(a);
        const auto t2 = Clock::now();
        baseNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        sideNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["side_ns"] = benchmark::Counter(sideNs, benchmark::Counter::kAvgIterations);
    state.counters["base_ns"] = benchmark::Counter(baseNs, benchmark::Counter::kAvgIterations);
    state.counters["bytes"] = double(bench::totalBytes(mix.arrivals));
}

void runFilter(benchmark::State& state, const Mix* mix, monitor::WatchMatch match) {
    monitor::WatchFilter filter;
    filter.setMatch(match);
    const QString mode = QStringLiteral("false");
    runPair(state, *mix, [&](const QByteArray& a) {
        benchmark::DoNotOptimize(
            filter.FilterArrival(a, bench::kWatch, mode, monitor::kOutputReplacingView));
    });
}

monitor::frmfilt* g_window = nullptr;

void runWindow(benchmark::State& state, const Mix* mix) {
    runPair(state, *mix, [](const QByteArray& a) { g_window->Text1->setText(a); });
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    auto window = std::make_unique<monitor::frmfilt>();
    window->Text3->setText(QString::fromLatin1(bench::kWatch));
    window->SetPressed();
    window->show();
    g_window = window.get();

    static const std::vector<Mix> mixes = coreMixes();
    for (const Mix& m : mixes) {
        benchmark::RegisterBenchmark((std::string("filter/") + m.name).c_str(), runFilter, &m,
                                     monitor::WatchMatch::Exact)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("callsign/") + m.name).c_str(), runFilter, &m,
                                     monitor::WatchMatch::Callsign)
            ->Unit(benchmark::kMicrosecond);
    }
    // The window's figures: the small mixes, and large arrivals (the time
    // grows with the arrival, not with the views, which stay under the cap).
    for (const Mix& m : mixes) {
        const std::string name = m.name;
        if (name.ends_with("miss"))
            continue;
        benchmark::RegisterBenchmark(("window/" + name).c_str(), runWindow, &m)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
