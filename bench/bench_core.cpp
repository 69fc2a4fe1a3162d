// In-process figures: the watch filter core and the main window's arrival
// path (filter, both views, cap), each beside a memmem pass over the same
// arrivals. Pairs are named side/mix ("core/typical", "memmem/typical");
// bench/table.py turns them into ratios.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_core
#include "arrivalmix.h"
#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter.h"
#include "monitor/frmfilt.h"
#include "platform/linkbox.h"

#include <QApplication>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Mix {
    const char* name;
    QList<QByteArray> arrivals;
};

std::vector<Mix> coreMixes() {
    std::vector<Mix> m;
    m.push_back({"typical", bench::typicalArrivals(2000, 10)});
    m.push_back({"every-hit", bench::typicalArrivals(2000, 1)});
    for (const bool hit : {false, true}) {
        m.push_back({hit ? "1MB-hit" : "1MB-miss", {bench::largeArrival(1 << 20, hit)}});
        m.push_back({hit ? "16MB-hit" : "16MB-miss", {bench::largeArrival(16 << 20, hit)}});
    }
    return m;
}

void setBytes(benchmark::State& state, const Mix& mix) {
    state.SetBytesProcessed(int64_t(state.iterations()) * bench::totalBytes(mix.arrivals));
    state.SetItemsProcessed(int64_t(state.iterations()) * mix.arrivals.size());
}

void runMemmem(benchmark::State& state, const Mix* mix) {
    for (auto _ : state)
        for (const auto& a : mix->arrivals)
            benchmark::DoNotOptimize(bench::searchAbsent(a));
    setBytes(state, *mix);
}

void runCore(benchmark::State& state, const Mix* mix) {
    monitor::WatchFilter filter;
    const QString mode = QStringLiteral("false");
    for (auto _ : state)
        for (const auto& a : mix->arrivals)
            benchmark::DoNotOptimize(
                filter.FilterArrival(a, bench::kWatch, mode, monitor::kOutputReplacingView));
    setBytes(state, *mix);
}

monitor::frmfilt* g_window = nullptr;

void runWindow(benchmark::State& state, const Mix* mix) {
    for (auto _ : state)
        for (const auto& a : mix->arrivals)
            g_window->Text1->setText(a);
    setBytes(state, *mix);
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
        benchmark::RegisterBenchmark((std::string("core/") + m.name).c_str(), runCore, &m)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("memmem/") + m.name).c_str(), runMemmem, &m)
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
