// In-process figures: the watch filter core (exact, callsign and pattern
// matching; pattern mode beside PCRE2's JIT alone, eight callsigns beside
// one), a repaint of highlighted hits beside the same view plain,
// and the main window's arrival path (filter, both views, cap), each beside
// a memmem search for the same watched text over the same arrivals, timed in alternate passes
// ("filter/typical": side_ns and base_ns); bench/run.py turns them into ratios. For the mix of
// every arrival a hit the baseline also copies each hit once into a buffer: the least that
// showing a hit takes. Run:
// QT_QPA_PLATFORM=offscreen build/bench/bench_core
#include "arrivalmix.h"
#include "font/hostfont.h"
#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter.h"
#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QWindow>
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
template <class Base, class Side>
void runPairWith(benchmark::State& state, const Mix& mix, Base base, Side side) {
    double sideNs = 0, baseNs = 0;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark's own loop
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const auto& a : mix.arrivals)
            base(a);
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

// The baseline: memmem for the watched text; where every arrival is a hit,
// also one copy of each hit into a buffer, the least that showing one takes.
template <class Side> void runPair(benchmark::State& state, const Mix& mix, Side side) {
    QByteArray buffer;
    runPairWith(
        state, mix,
        [&](const QByteArray& a) {
            const bool hit = bench::searchWatched(a);
            if (hit && mix.copyHits) {
                buffer.resize(a.size());
                std::memcpy(buffer.data(), a.constData(), std::size_t(a.size()));
                benchmark::DoNotOptimize(buffer.data());
            }
            benchmark::DoNotOptimize(hit);
        },
        side);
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

// Pattern mode against PCRE2's JIT alone: the same pattern, compiled the
// same way, matched once over each arrival; where every arrival is a hit,
// with one copy of each hit, as runPair's baseline.
void runPattern(benchmark::State& state, const Mix* mix) {
    monitor::WatchFilter filter;
    filter.setMatch(monitor::WatchMatch::Pattern);
    const QString mode = QStringLiteral("false");
    bench::JitPattern jit(bench::kWatch);
    QByteArray buffer;
    runPairWith(
        state, *mix,
        [&](const QByteArray& a) {
            const bool hit = jit.match(a);
            if (hit && mix->copyHits) {
                buffer.resize(a.size());
                std::memcpy(buffer.data(), a.constData(), std::size_t(a.size()));
                benchmark::DoNotOptimize(buffer.data());
            }
            benchmark::DoNotOptimize(hit);
        },
        [&](const QByteArray& a) {
            benchmark::DoNotOptimize(
                filter.FilterArrival(a, bench::kWatch, mode, monitor::kOutputReplacingView));
        });
}

// Eight callsigns against the one of them that the mix holds.
void runList(benchmark::State& state, const Mix* mix) {
    monitor::WatchFilter one, eight;
    one.setMatch(monitor::WatchMatch::Callsign);
    eight.setMatch(monitor::WatchMatch::Callsign);
    const QString mode = QStringLiteral("false");
    runPairWith(
        state, *mix,
        [&](const QByteArray& a) {
            benchmark::DoNotOptimize(
                one.FilterArrival(a, bench::kWatch, mode, monitor::kOutputReplacingView));
        },
        [&](const QByteArray& a) {
            benchmark::DoNotOptimize(
                eight.FilterArrival(a, bench::kWatchList, mode, monitor::kOutputReplacingView));
        });
}

// A full repaint of a view whose every line holds highlighted hits, against
// the same view and text without marks.
void runHighlightPaint(benchmark::State& state) {
    platform::TextBox plain(platform::TextBox::ScrollBars::Both);
    platform::TextBox marked(platform::TextBox::ScrollBars::Both);
    QByteArray text;
    for (int i = 0; text.size() < 14000; ++i)
        text += "fm Q1ABC-9 to APRS via " + bench::kWatch + "* ctl UI^ pid F0 " + bench::kWatch +
                " #" + QByteArray::number(i) + "\r\n";
    platform::TextBox::Marks marks;
    for (qsizetype at = text.indexOf(bench::kWatch); at >= 0;
         at = text.indexOf(bench::kWatch, at + 1))
        marks.append({int(at), int(bench::kWatch.size())});
    font::LoadHostFont(plain, marked);
    for (platform::TextBox* view : {&plain, &marked}) {
        view->resize(720, 400);
        view->show();
        // A window not yet exposed paints nothing.
        for (int i = 0; i < 1000 && !view->windowHandle()->isExposed(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    plain.replaceLater(text);
    marked.replaceLater(text, marks);
    for (platform::TextBox* view : {&plain, &marked}) {
        view->catchUp();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        for (int i = 0; i < 5; ++i)
            view->viewport()->repaint(); // caches filled
    }
    double sideNs = 0, baseNs = 0;
    // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark's own loop
    for (auto _ : state) {
        const auto t0 = Clock::now();
        plain.viewport()->repaint();
        const auto t1 = Clock::now();
        marked.viewport()->repaint();
        const auto t2 = Clock::now();
        baseNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        sideNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    state.counters["side_ns"] = benchmark::Counter(sideNs, benchmark::Counter::kAvgIterations);
    state.counters["base_ns"] = benchmark::Counter(baseNs, benchmark::Counter::kAvgIterations);
}

monitor::frmfilt* g_window = nullptr;

void runWindow(benchmark::State& state, const Mix* mix) {
    runPair(state, *mix, [](const QByteArray& a) { g_window->Text1->setText(a); });
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    platform::setProgramDirectoryForTesting(QFileInfo(QStringLiteral(TOLVANE_FON)).path());

    auto window = std::make_unique<monitor::frmfilt>();
    window->Text3->setText(QString::fromLatin1(bench::kWatch));
    window->setPressed();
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
    for (const Mix& m : mixes) {
        const std::string name = m.name;
        if (name.starts_with("1MB"))
            continue;
        benchmark::RegisterBenchmark(("pattern/" + name).c_str(), runPattern, &m)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("list8/typical", runList, &mixes[0])
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("highlight/repaint", runHighlightPaint)
        ->Unit(benchmark::kMicrosecond);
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
