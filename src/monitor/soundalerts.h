#pragma once
// The bell and the voice that tell of a hit, as the Notifier calls them, each
// saying on stderr, once, when it cannot be heard.
#include "platform/sound/desktopbell.h"

#include <QObject>

#include <functional>

namespace monitor {

// The desktop's sound (platform::DesktopBell), which lives as long as the
// function does.
std::function<void()> soundBell();

// Text said by speech-dispatcher, connected to at once; the speech object is
// a child of owner.
std::function<void(const QString&)> speechSayer(QObject* owner);

} // namespace monitor
