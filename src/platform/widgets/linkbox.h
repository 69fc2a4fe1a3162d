#pragma once
// The hidden link box: holds the latest text received over the host link as
// bytes. Every update replaces the text and counts as one change, even when
// it equals the text before (a repeated beacon is still a new arrival).
//
// The link: topic "Application|Topic", an item, and the link mode; setting
// mode 1 opens a hot link (a DDE conversation and an advise loop on the
// item), after which each data update becomes the text. Mode 0 ends it.
//
// When the server leaves, the box keeps its mode and text and links again,
// on the same topic and item, as soon as a program that serves them owns
// the application's name again (it watches the name's owner: no polling).
// Those attempts never wait on the window's thread: one per change of the
// name's owner at most, at least kRelinkSpacingMs apart, each failure one
// status line.
//
// A status item (setStatusItem) is a second hot loop on the same
// conversation, asked for once the link is open, on every link: its updates
// come as hostStatus(), never as text. A server that refuses it, or does not
// answer, still gives the link; there is no status then.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

class QDBusServiceWatcher;

namespace platform {

namespace dde {
class DdeClient;
}

class LinkBox : public QWidget {
    Q_OBJECT
public:
    enum LinkMode { LinkNone = 0, LinkAutomatic = 1 };
    static constexpr int kRelinkSpacingMs = 2000;

    explicit LinkBox(QWidget* parent = nullptr);
    ~LinkBox() override;

    const QByteArray& text() const { return text_; }
    void setText(const QByteArray& text);
    // The box's owner's handler of each change, called before changed() is
    // emitted: a plain call, where a connection costs about as much as the
    // owner's own work on an arrival.
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

    QString linkTopic() const { return topic_; }
    void setLinkTopic(const QString& topic) { topic_ = topic; }
    QString linkItem() const { return item_; }
    void setLinkItem(const QString& item) { item_ = item; }
    void setStatusItem(const QString& item) { statusItem_ = item; }
    int linkMode() const { return mode_; }
    // Returns false, with a reason, when the link cannot be opened (no server,
    // no such topic, the item refused, no answer in time, a mode other than
    // 0 or 1); the mode then stays 0.
    bool setLinkMode(int mode, QString* error = nullptr);
    // Linked to a server now (mode 1 and not waiting for one).
    bool isLinked() const { return client_ != nullptr; }
    // An attempt to link again is waiting for the server's answers.
    bool isRelinking() const { return attempt_ != nullptr; }
    // Updates arrive in batches; this makes every update received so far
    // arrive now (one change each), so that what the caller does next comes
    // after them, as it would if each had arrived on its own.
    void takeReceived();
    // Updates received on the open link so far, arrived or not yet.
    quint64 receivedCount() const;
    // Which updates the box's owner may act on, asked on the thread that
    // receives them, on this link and every later one. Those it refuses
    // still arrive, each in its place, but only with the next one it takes,
    // or after a while: the owner is not woken for each. None: every update
    // arrives at once.
    void setScreen(std::function<bool(QByteArrayView)> wanted);

signals:
    void changed();
    // The server ended the conversation; the box waits for a new one.
    void linkClosed();
    // Linked again, to a new server, on the same item.
    void linkRestored();
    // A line for the operator: the link lost and back, updates missed.
    void status(const QString& line);
    // An update of the status item.
    void hostStatus(const QByteArray& text);

private:
    void closeLink();
    dde::DdeClient* newClient();
    dde::DdeClient* openClient(QString* error);
    void lost();
    void ownerChanged();
    void scheduleAttempt();
    void startAttempt();
    void attemptOpened();
    void attemptFailed(const QString& why);
    void adviseStatus();

    QByteArray text_;
    std::function<void()> changeHandler_;
    QString topic_;
    QString item_;
    QString statusItem_;
    std::function<bool(QByteArrayView)> screen_;
    QString linkedTopic_; // topic and item of the open link, kept for relinking
    QString linkedItem_;
    int mode_ = LinkNone;
    dde::DdeClient* client_ = nullptr;
    QDBusServiceWatcher* ownerWatch_ = nullptr;
    dde::DdeClient* attempt_ = nullptr; // linking again, not linked yet
    bool ownerUntried_ = false;         // the name changed hands since the last attempt
    QElapsedTimer sinceAttempt_;
    QTimer attemptTimer_;
};

} // namespace platform
