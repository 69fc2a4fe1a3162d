#pragma once
// A first look at each arrival on the thread that receives it, so that the
// window is woken at once only for arrivals it may show. It never refuses
// one that WatchFilter would show: it asks the same question of the same
// bytes, and a search that meets a pattern's limits counts as "may". The
// window still filters every arrival itself, in order; what this refuses
// only reaches it later, with the next that may be shown.
#include "monitor/core/watchmatcher.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

namespace monitor {

// The part of an arrival the watch is looked for in. The host's port
// character (portCharacter: the host's monitor mode says there is one) is no
// part of the monitor text: a callsign right after it still stands as a
// whole callsign, and a pattern's ^ stands before the text, not the port.
// Exact mode tests the whole arrival, port character included.
inline QByteArrayView searchedPart(QByteArrayView arrival, WatchMatch mode, bool portCharacter) {
    return mode != WatchMatch::Exact && portCharacter && !arrival.isEmpty() ? arrival.sliced(1)
                                                                            : arrival;
}
// Whether the host's monitor mode puts a port character first.
inline bool hasPortCharacter(const QString& monitorDdeMode) {
    return monitorDdeMode == QLatin1String("TRUE");
}

// True for an arrival that may be shown under the watch; safe to call from
// any thread, one call at a time or several. No watch: none may be shown.
std::function<bool(QByteArrayView)> watchScreen(WatchMatch mode, const QByteArray& watchText,
                                                const QString& monitorDdeMode);

} // namespace monitor
