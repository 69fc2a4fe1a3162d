#pragma once
// A source of host monitor text for packet-host: demo traffic, a replayed
// log, standard input, or a TNC. Each update is one piece of monitor text in
// Windows-1252 bytes, as the host publishes it on its monitor item.
//
// Each source also keeps its state for the operator and for clients (the
// status item): connecting, up, lost or ended, with a sentence that says
// why. The state changes only when the source's situation does, never per
// update.
#include "platform/dde/ddewire.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>

namespace packethost {

// The longest update the host sends whole: what one Data signal carries.
inline constexpr qsizetype kMaxUpdateBytes = platform::dde::kMaxDataBytes;

enum class SourceState { Connecting, Up, Lost, Ended };
// "connecting", "up", "lost", "ended".
const char* stateWord(SourceState state);

class MonitorSource : public QObject {
    Q_OBJECT
public:
    explicit MonitorSource(QObject* parent = nullptr);
    ~MonitorSource() override = default;

    // Begins producing updates from the event loop.
    virtual void start() = 0;
    // The radio port (from 0, as the TNC numbers it) of the update being
    // sent, while update() is emitted; -1 for a source without ports.
    int updatePort() const { return updatePort_; }
    // Every linked client has as much on its way as it may: a source that
    // can wait (a file, a pipe) reads no further until resume(). A live
    // source (a radio) does not wait, and keeps these as they are.
    virtual void pause() {}
    virtual void resume() {}

    // What the source is, for a person: "KISS localhost:8001".
    QString name() const { return name_; }
    SourceState state() const { return state_; }
    // What it is doing: "no TNC (Connection refused); trying again in 2 s".
    QString stateText() const { return stateText_; }
    // When the state last changed (its word, not only its sentence).
    QDateTime stateSince() const { return since_; }
    // The updates it has given so far.
    quint64 updateCount() const { return updates_; }
    // The state word, a space and a sentence:
    // "lost KISS localhost:8001: no TNC (Connection refused); trying again in 2 s".
    QString statusLine() const;

signals:
    // One update of the monitor text; lines end in CR.
    void update(const QByteArray& monitorText);
    // The source has no more to give (end of a replay or of standard input).
    void finished();
    // A line for the operator's terminal (stderr), such as a TNC's state.
    void status(const QString& message);
    // The state or its sentence has changed.
    void stateChanged();

protected:
    void sendUpdate(const QByteArray& monitorText, int port) {
        updatePort_ = port;
        emit update(monitorText);
        updatePort_ = -1;
    }
    void setName(const QString& name) { name_ = name; }
    void setState(SourceState state, const QString& text);

private:
    int updatePort_ = -1;
    QString name_;
    SourceState state_ = SourceState::Connecting;
    QString stateText_;
    QDateTime since_;
    quint64 updates_ = 0;
};

} // namespace packethost
