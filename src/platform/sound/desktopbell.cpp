/*
 * Plays the theme's sound, falls back to the X bell, and reports the first failure of a run.
 */
#include "platform/sound/desktopbell.h"

#include <QApplication>

namespace platform {

// The report must be callable, since ring invokes it unchecked; a null sound is replaced by a
// default EventSound.
DesktopBell::DesktopBell(Report report, std::unique_ptr<EventSound> sound)
    : report_(std::move(report)),
      sound_(sound ? std::move(sound) : std::make_unique<EventSound>()) {}

QStringList DesktopBell::eventIds() {
    return {QStringLiteral("message-new-instant"), QStringLiteral("bell")};
}

void DesktopBell::ring() {
    const EventSound::Result result =
        sound_->play(eventIds(), QStringLiteral("Watched text heard"));
    if (result.played) {
        reported_ = false;
        return;
    }
    // Qt's Wayland plugin has no bell; the X one may be silent too (Xvfb is).
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (x11)
        QApplication::beep();
    // The exchange sets the flag and yields its old value, so repeated failures stop here, after
    // the beep.
    if (std::exchange(reported_, true))
        return;
    const QString why = result.noLibrary
                            ? QStringLiteral("libcanberra could not be loaded: %1").arg(result.why)
                            : result.why;
    report_(QStringLiteral("--bell: no sound could be played (%1)%2")
                .arg(why, x11 ? QStringLiteral("; the X bell rings instead") : QString()));
}

} // namespace platform
