#include "monitor/notificationsender.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace monitor {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

// The "image-data" hint, (iiibiiay): the icon travels with the notification,
// so it shows whether or not an icon theme knows the program.
QVariant imageData(const QImage& icon) {
    const QImage image = icon.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument argument;
    argument.beginStructure();
    argument << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
             << QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// A server that reads body markup would take monitor text such as "<CR>" or
// "a & b" for markup; these three are all it needs escaped.
QString escapeMarkup(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

} // namespace

NotificationSender::NotificationSender(const QDBusConnection& bus, const QImage& icon,
                                       QObject* parent)
    : QObject(parent), bus_(bus), imageData_(icon.isNull() ? QVariant() : imageData(icon)) {
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    // Sent just before ActionInvoked by services that hand over the focus.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
                 SLOT(onActivationToken(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

void NotificationSender::setHitSound(const QString& soundName, bool soundedHere) {
    hitSound_ = soundName;
    soundedHere_ = soundedHere;
}

void NotificationSender::checkService() {
    QDBusConnectionInterface* daemon = bus_.isConnected() ? bus_.interface() : nullptr;
    if (!daemon) {
        failed(QStringLiteral("no session bus"));
        return;
    }
    if (daemon->isServiceRegistered(kService).value())
        return;
    if (daemon->activatableServiceNames().value().contains(kService))
        return; // the first notification starts it
    failed(QStringLiteral("no notification service on the session bus"));
}

void NotificationSender::show(const QString& summary, const QString& body, bool replace) {
    for (Request& waiting : waiting_) {
        if (waiting.kind != Hit)
            continue;
        // A waiting new notification stays new when an update overtakes it.
        waiting = Request{Hit, summary, body, replace && waiting.replace};
        return; // it is sent when the call under way is over
    }
    waiting_.push_back(Request{Hit, summary, body, replace});
    pump();
}

void NotificationSender::showLink(const QString& summary, const QString& body, bool replace) {
    waiting_.push_back(Request{Link, summary, body, replace});
    pump();
}

void NotificationSender::showSource(const QString& summary, const QString& body, bool replace) {
    waiting_.push_back(Request{Source, summary, body, replace});
    pump();
}

void NotificationSender::pump() {
    while (!busy_ && !waiting_.empty()) {
        if (!bodyMarkup_) {
            askCapabilities();
            return;
        }
        const Request request = waiting_.front();
        waiting_.pop_front();
        if (request.kind != Hit && request.replace && current_[request.kind] == 0)
            continue; // the notification it would replace never came
        send(request);
    }
}

void NotificationSender::askCapabilities() {
    busy_ = true;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        busy_ = false;
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            waiting_.clear(); // nobody to tell; the next request tries again
            failed(reply.error().name());
            return;
        }
        bodyMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
        pump();
    });
}

void NotificationSender::send(const Request& request) {
    busy_ = true;
    // The desktop entry that a system install lays out, for the daemon's
    // grouping and settings.
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("org.skimbrel.Skimbrel")}};
    if (imageData_.isValid())
        hints.insert(QStringLiteral("image-data"), imageData_);
    if (request.kind == Hit && !hitSound_.isEmpty()) {
        if (!request.replace)
            hints.insert(QStringLiteral("sound-name"), hitSound_);
        if (request.replace || soundedHere_)
            hints.insert(QStringLiteral("suppress-sound"), true);
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Skimbrel") << uint(request.replace ? current_[request.kind] : 0)
         << QString() << request.summary
         << (*bodyMarkup_ ? escapeMarkup(request.body) : request.body)
         << QStringList{kDefaultAction, QStringLiteral("Show Skimbrel")} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    const Kind kind = request.kind;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, kind](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                busy_ = false;
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    bodyMarkup_.reset(); // the service that comes next may be another one
                    failed(reply.error().name());
                } else {
                    current_[kind] = reply.value();
                    ours_.insert(current_[kind]);
                    reported_ = false;
                }
                pump();
            });
}

void NotificationSender::failed(const QString& why) {
    if (reported_)
        return;
    reported_ = true;
    emit status(
        QStringLiteral("no desktop notification (%1); the watch goes on without them").arg(why));
}

void NotificationSender::onActionInvoked(uint id, const QString& action) {
    const QString token = id == tokenFor_ ? std::exchange(token_, QString()) : QString();
    if (action == kDefaultAction && ours_.contains(id))
        emit activated(token);
}

void NotificationSender::onActivationToken(uint id, const QString& token) {
    if (!ours_.contains(id))
        return;
    tokenFor_ = id;
    token_ = token;
}

// An update after the close still names the closed notification: the
// service shows it again under that id, so a period stays one notification.
void NotificationSender::onNotificationClosed(uint id, uint) {
    ours_.remove(id);
}

} // namespace monitor
