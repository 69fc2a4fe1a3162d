#pragma once
// A source of host monitor text for packet-host: demo traffic, a replayed
// log, standard input, or a TNC. Each update is one piece of monitor text in
// Windows-1252 bytes, as the host publishes it on its monitor item.
#include "platform/dde/ddewire.h"

#include <QByteArray>
#include <QObject>

namespace packethost {

// The longest update the host sends whole: what one Data signal carries.
inline constexpr qsizetype kMaxUpdateBytes = platform::dde::kMaxDataBytes;

class MonitorSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MonitorSource() override = default;

    // Begins producing updates from the event loop.
    virtual void start() = 0;
    // Every linked client has as much on its way as it may: a source that
    // can wait (a file, a pipe) reads no further until resume(). A live
    // source (a radio) does not wait, and keeps these as they are.
    virtual void pause() {}
    virtual void resume() {}

signals:
    // One update of the monitor text; lines end in CR.
    void update(const QByteArray& monitorText);
    // The source has no more to give (end of a replay or of standard input).
    void finished();
    // A line for the operator's terminal (stderr), such as a TNC's state.
    void status(const QString& message);
};

} // namespace packethost
