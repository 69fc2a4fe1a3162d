/*
 * Wraps the platform's bell and speech objects in plain functions, so that a caller holds only a
 * std::function, and turns their failures into prefixed lines on stderr.
 */
#include "monitor/soundalerts.h"

#include "platform/sound/speech.h"

#include <cstdio>
#include <memory>

namespace monitor {
namespace {

void report(const QString& line) {
    std::fprintf(stderr, "skimbrel: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

std::function<void()> soundBell() {
    auto bell = std::make_shared<platform::DesktopBell>(&report);
    return [bell] { bell->ring(); };
}

std::function<void(const QString&)> speechSayer(QObject* owner) {
    auto* speech =
        new platform::Speech(QStringLiteral("skimbrel"), QStringLiteral("libspeechd.so.2"), owner);
    // Said once, and again only after speech has worked in between.
    auto reported = std::make_shared<bool>(false);
    // An empty reason means speech worked and re-arms the message: fail, fail, success, fail
    // prints two lines.
    QObject::connect(speech, &platform::Speech::done, owner, [reported](const QString& why) {
        if (why.isEmpty()) {
            *reported = false;
        } else if (!std::exchange(*reported, true)) {
            report(
                QStringLiteral("--speak: nothing could be said (%1); the watch goes on").arg(why));
        }
    });
    speech->connectNow();
    // Holds a plain pointer, so the function must not be called once owner has deleted the speech
    // object.
    return [speech](const QString& text) { speech->say(text); };
}

} // namespace monitor
