#pragma once
// Desktop notifications through the org.freedesktop.Notifications service
// on the session bus. Calls are asynchronous, one at a time: a request made
// while one is under way waits, and a newer request takes its place, so a
// burst never queues up on the bus.
#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace monitor {

class NotificationSender : public QObject {
    Q_OBJECT
public:
    NotificationSender(const QDBusConnection& bus, const QImage& icon, QObject* parent = nullptr);

    // Says so (status) when the service is neither running nor activatable.
    void checkService();
    // A new notification, or (replace) the last one sent again with new text.
    void show(const QString& summary, const QString& body, bool replace);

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
    struct Request {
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
    std::optional<Request> waiting_;
    uint current_ = 0; // the notification that an update replaces; 0: none yet
    QSet<uint> ours_;  // shown and not closed yet
    uint tokenFor_ = 0; // the notification that token_ came with
    QString token_;
    bool reported_ = false;
};

} // namespace monitor
