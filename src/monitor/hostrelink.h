#pragma once
// Keeps the host link through a restart of the host. When the host leaves
// the bus, the link box's link is opened again, on the same topic and item,
// as soon as a program owns the application's bus name and serves the link;
// the watch and both views go on as they were. Waiting costs nothing: the
// bus tells us when the name changes hands.
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace platform {
class LinkBox;
}

namespace monitor {

class HostRelink : public QObject {
    Q_OBJECT
public:
    // For a link box whose link is open; a child of the box. Status lines go
    // to standard error as well as to status().
    explicit HostRelink(platform::LinkBox& box);

    bool isWaiting() const { return waiting_; }
    // The bus name watched for a new host ("org.skimbrel.dde.Packet").
    QString busName() const { return busName_; }

signals:
    // One line for the operator: the link lost, back, or not taken up by
    // the name's new owner.
    void status(const QString& line);
    void relinked();

private:
    void linkLost();
    void ownerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void tryLink();

    platform::LinkBox& box_;
    QString busName_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool waiting_ = false;
};

} // namespace monitor
