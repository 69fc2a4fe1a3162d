#pragma once
// The bell of --bell: the sound theme's new-message event through the
// session's sound server. Where no sound can be played, the X bell on X11;
// either way one line says why, once, and again only after a sound has
// played in between.
#include "platform/sound/eventsound.h"

#include <functional>

namespace platform {

class DesktopBell {
public:
    using Report = std::function<void(const QString& line)>;

    // sound: another library only in tests.
    explicit DesktopBell(Report report, std::unique_ptr<EventSound> sound = {});

    void ring();

    // The events tried, in order.
    static QStringList eventIds();

private:
    Report report_;
    std::unique_ptr<EventSound> sound_;
    bool reported_ = false;
};

} // namespace platform
