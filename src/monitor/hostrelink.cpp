#include "monitor/hostrelink.h"

#include "platform/dde/ddewire.h"
#include "platform/linkbox.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

#include <cstdio>

namespace monitor {
namespace {

// The reason comes from whatever program owns the name: on one line, no
// control characters for the terminal, and not without end.
QString oneLine(const QString& reason) {
    constexpr qsizetype kMaxReason = 300;
    QString line = reason.left(kMaxReason);
    for (QChar& c : line)
        if (!c.isPrint())
            c = QLatin1Char(' ');
    return line.simplified();
}

} // namespace

HostRelink::HostRelink(platform::LinkBox& box)
    : QObject(&box), box_(box),
      busName_(platform::dde::busNameFor(box.linkTopic().section(QLatin1Char('|'), 0, 0))) {
    connect(this, &HostRelink::status, this, [](const QString& line) {
        std::fprintf(stderr, "skimbrel: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    });
    if (busName_.isEmpty())
        return;
    // Watched from the start, so that no change of owner slips between the
    // host leaving and the watch beginning; changes while linked are ignored.
    watcher_ = new QDBusServiceWatcher(busName_, QDBusConnection::sessionBus(),
                                       QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, &HostRelink::ownerChanged);
    // Queued: the box's old conversation is still inside its own signal.
    connect(&box_, &platform::LinkBox::linkClosed, this, &HostRelink::linkLost,
            Qt::QueuedConnection);
}

void HostRelink::linkLost() {
    if (waiting_ || !watcher_)
        return;
    waiting_ = true;
    emit status(QStringLiteral("the link to the host is lost; the watch goes on and links again "
                               "when a host owns %1")
                    .arg(busName_));
    // The old host's connection and the watcher's are apart: a new host may
    // own the name already.
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (bus && bus->isServiceRegistered(busName_).value())
        tryLink();
}

void HostRelink::ownerChanged(const QString&, const QString&, const QString& newOwner) {
    if (waiting_ && !newOwner.isEmpty())
        tryLink();
}

void HostRelink::tryLink() {
    QString why;
    if (box_.setLinkMode(platform::LinkBox::LinkAutomatic, &why)) {
        waiting_ = false;
        emit status(QStringLiteral("linked to the host again (%1, item %2)")
                        .arg(box_.linkTopic(), box_.linkItem()));
        emit relinked();
        return;
    }
    emit status(QStringLiteral(
                    "%1 has an owner that does not serve the link (%2); still waiting for a host")
                    .arg(busName_, oneLine(why)));
}

} // namespace monitor
