/*
 * Builds a yes-or-no test for arrivals: the watch is prepared once into state that every copy of
 * the returned function shares, and each search runs under that state's lock.
 */
#include "monitor/core/watchscreen.h"

#include <memory>
#include <mutex>

namespace monitor {

std::function<bool(QByteArrayView)> watchScreen(WatchMatch mode, const QByteArray& watchText,
                                                const QString& monitorDdeMode) {
    struct Screen {
        std::mutex mutex; // a pattern's search has scratch space of its own
        WatchMatcher matcher;
    };
    // std::function needs a copyable callable and a mutex cannot be copied, so the lambda holds a
    // shared pointer.
    auto screen = std::make_shared<Screen>();
    if (watchText.isEmpty() || !screen->matcher.prepare(mode, watchText).isEmpty())
        return [](QByteArrayView) { return false; }; // FilterArrival shows nothing either
    return [screen, mode, port = hasPortCharacter(monitorDdeMode)](QByteArrayView arrival) {
        const QByteArrayView searched = searchedPart(arrival, mode, port);
        const std::lock_guard lock(screen->mutex);
        return screen->matcher.find(searched) != MatchResult::Miss;
    };
}

} // namespace monitor
