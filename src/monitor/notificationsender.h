#pragma once
// Desktop notifications through the org.freedesktop.Notifications service
// on the session bus. Calls are asynchronous, one at a time: a request made
// while one is under way waits, and a newer hit takes the place of a hit
// that waits, so a burst never queues up on the bus. The state of the link
// has a notification of its own, beside the hits'.
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <optional>

namespace monitor {

class NotificationSender : public QObject {
    Q_OBJECT
public:
    NotificationSender(const QDBusConnection& bus, const QImage& icon, QObject* parent = nullptr);

    // A new hit's notification asks the server to play the sound theme's
    // event soundName; with soundedHere (the program plays it itself), and on
    // every update, it asks the server for no sound.
    void setHitSound(const QString& soundName, bool soundedHere);
    // Says so (status) when the service is neither running nor activatable.
    void checkService();
    // A new notification, or (replace) the last one sent again with new text.
    void show(const QString& summary, const QString& body, bool replace);
    // The link's notification: a new one, or (replace) the last one sent
    // with new text; a replacement with nothing shown before is dropped.
    void showLink(const QString& summary, const QString& body, bool replace);
    // The same for the state of the host's source.
    void showSource(const QString& summary, const QString& body, bool replace);

signals:
    // The default action of one of our notifications was invoked; with the
    // activation token that the service sent for it, or empty.
    void activated(const QString& activationToken);
    // One line for the operator: the service is missing or failed. Said once,
    // and again only after the service has worked in between.
    void status(const QString& line);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onActivationToken(uint id, const QString& token);
    void onNotificationClosed(uint id, uint reason);

private:
    enum Kind { Hit, Link, Source, KindCount };
    struct Request {
        Kind kind = Hit;
        QString summary;
        QString body;
        bool replace = false;
    };
    void pump();
    void askCapabilities();
    void send(const Request& request);
    void failed(const QString& why);

    QDBusConnection bus_;
    QVariant imageData_;
    bool busy_ = false;
    std::optional<bool> bodyMarkup_; // unknown until the service has said
    std::deque<Request> waiting_;
    uint current_[KindCount] = {}; // what an update of each kind replaces; 0: none yet
    QSet<uint> ours_;              // shown and not closed yet
    uint tokenFor_ = 0;            // the notification that token_ came with
    QString token_;
    bool reported_ = false;
    QString hitSound_;
    bool soundedHere_ = false;
};

} // namespace monitor
