/*
 * Keeps a source's state, its sentence and the time of the last state change together. Derived
 * sources report through setState(), which emits stateChanged() only for a real difference.
 */
#include "common/monitorsource.h"

namespace packethost {

const char* stateWord(SourceState state) {
    switch (state) {
    case SourceState::Connecting:
        return "connecting";
    case SourceState::Up:
        return "up";
    case SourceState::Lost:
        return "lost";
    case SourceState::Ended:
        return "ended";
    }
    return "lost";
}

MonitorSource::MonitorSource(QObject* parent)
    : QObject(parent), stateText_(QStringLiteral("not started yet")),
      since_(QDateTime::currentDateTimeUtc()) {
    // Connected before outside receivers can be, so updateCount() already includes the update they
    // are handling.
    connect(this, &MonitorSource::update, this, [this] { ++updates_; });
}

QString MonitorSource::statusLine() const {
    return QLatin1String(stateWord(state_)) + u' ' + name_ + QStringLiteral(": ") + stateText_;
}

void MonitorSource::setState(SourceState state, const QString& text) {
    if (state == state_ && text == stateText_)
        return;
    // A new sentence alone keeps the time.
    if (state != state_)
        since_ = QDateTime::currentDateTimeUtc();
    state_ = state;
    stateText_ = text;
    emit stateChanged();
}

} // namespace packethost
