#pragma once
// The benchmark's monitor traffic: each update names its serial number and
// the moment it was written (CLOCK_MONOTONIC, shared by every process on the
// machine), so a receiver can check loss and order and time the way.
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

namespace bench {

inline const QByteArray kTrafficWatch("Q0XYZ");

inline int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// One update, without its line end. Only serials that are a multiple of
// shownEvery hold the watched text (1: every one, 2: half of them).
inline QByteArray trafficLine(int64_t serial, int64_t stampNs, int shownEvery = 1) {
    QByteArray line("fm Q1ABC-9 to APRS via WIDE1-1* ctl UI^ pid F0 !4903.50N/07201.75W- #");
    line += QByteArray::number(serial);
    line += " T";
    line += QByteArray::number(stampNs);
    line += (shownEvery > 1 && serial % shownEvery) ? " Q0XYY" : " Q0XYZ";
    return line;
}

struct TrafficFields {
    int64_t serial = -1;
    int64_t stampNs = 0;
};

inline TrafficFields parseTraffic(QByteArrayView text) {
    TrafficFields f;
    const qsizetype hash = text.lastIndexOf('#');
    if (hash < 0)
        return f;
    const qsizetype space = text.indexOf(' ', hash);
    const qsizetype t = text.indexOf('T', hash);
    if (space < 0 || t < 0)
        return f;
    bool ok1 = false, ok2 = false;
    const qsizetype tEnd = text.indexOf(' ', t);
    const int64_t serial = text.sliced(hash + 1, space - hash - 1).toLongLong(&ok1);
    const int64_t stamp =
        text.sliced(t + 1, (tEnd < 0 ? text.size() : tEnd) - t - 1).toLongLong(&ok2);
    if (ok1 && ok2)
        f = {serial, stamp};
    return f;
}

// Loss and order over serials 1, 2, ...; and latencies in milliseconds.
class ArrivalLog {
public:
    void add(const TrafficFields& f, int64_t nowNs) {
        if (received_ == 0)
            firstNs_ = nowNs;
        lastNs_ = nowNs;
        ++received_;
        if (f.serial != lastSerial_ + 1)
            ++disorder_;
        lastSerial_ = std::max(lastSerial_, f.serial);
        if (f.stampNs > 0 && keepLatency_)
            latencyMs_.push_back(double(nowNs - f.stampNs) / 1e6);
    }
    // Latency measured elsewhere (to the paint that shows an arrival).
    void addLatency(double ms) { latencyMs_.push_back(ms); }
    void keepLatency(bool on) { keepLatency_ = on; }
    int64_t received() const { return received_; }

    QJsonObject report(int64_t expected) const {
        QJsonObject o;
        o["received"] = double(received_);
        o["lost"] = double(std::max<int64_t>(0, expected - received_));
        o["disorder"] = double(disorder_);
        const double seconds = double(lastNs_ - firstNs_) / 1e9;
        o["seconds"] = seconds;
        o["rate"] = seconds > 0 ? double(received_ - 1) / seconds : 0.0;
        if (!latencyMs_.empty()) {
            std::vector<double> l = latencyMs_;
            std::sort(l.begin(), l.end());
            o["median_ms"] = l[l.size() / 2];
            o["p99_ms"] = l[std::min(l.size() - 1, size_t(double(l.size()) * 0.99))];
        }
        return o;
    }

private:
    int64_t received_ = 0;
    int64_t disorder_ = 0;
    int64_t lastSerial_ = 0;
    int64_t firstNs_ = 0;
    int64_t lastNs_ = 0;
    bool keepLatency_ = true;
    std::vector<double> latencyMs_;
};

} // namespace bench
