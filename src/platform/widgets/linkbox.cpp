#include "platform/widgets/linkbox.h"

#include "platform/dde/ddeclient.h"
#include "platform/dde/ddewire.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace platform {
namespace {

struct Topic {
    QString application;
    QString topic;
};
Topic splitTopic(const QString& linkTopic) {
    // Only the first bar splits: "Host|Data|x" gives "Host" and "Data|x". Without a bar both parts
    // are empty.
    const qsizetype bar = linkTopic.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {};
    return {linkTopic.left(bar), linkTopic.mid(bar + 1)};
}

} // namespace

LinkBox::LinkBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    hide();
    attemptTimer_.setSingleShot(true);
    connect(&attemptTimer_, &QTimer::timeout, this, &LinkBox::scheduleAttempt);
}

LinkBox::~LinkBox() = default;

void LinkBox::setText(const QByteArray& text) {
    text_ = text;
    if (changeHandler_)
        changeHandler_();
    emit changed();
}

void LinkBox::takeReceived() {
    if (client_)
        client_->takeReceived();
}

void LinkBox::setScreen(std::function<bool(QByteArrayView)> wanted) {
    screen_ = std::move(wanted);
    for (dde::DdeClient* client : {client_, attempt_})
        if (client)
            client->setScreen(linkedItem_, screen_);
}

quint64 LinkBox::receivedCount() const {
    return client_ ? client_->receivedCount() : 0;
}

// Also ends a wait or an attempt under way. The text stays, and so does sinceAttempt_, so the
// spacing of attempts holds across a close and a new link.
void LinkBox::closeLink() {
    mode_ = LinkNone;
    delete ownerWatch_;
    ownerWatch_ = nullptr;
    delete attempt_;
    attempt_ = nullptr;
    attemptTimer_.stop();
    ownerUntried_ = false;
    delete client_;
    client_ = nullptr;
}

dde::DdeClient* LinkBox::newClient() {
    auto* client = new dde::DdeClient(this);
    const QString item = linkedItem_;
    const QString statusItem = statusItem_;
    connect(client, &dde::DdeClient::data, this,
            [this, item, statusItem](const QString& from, const QByteArray& text) {
                if (from == item)
                    setText(text);
                else if (!statusItem.isEmpty() && from == statusItem)
                    emit hostStatus(text);
            });
    client->setScreen(item, screen_);
    connect(client, &dde::DdeClient::terminated, this, &LinkBox::lost);
    connect(client, &dde::DdeClient::status, this, &LinkBox::status);
    return client;
}

dde::DdeClient* LinkBox::openClient(QString* error) {
    const Topic t = splitTopic(linkedTopic_);
    auto* client = newClient();
    if (!client->initiate(t.application, t.topic, error) || !client->advise(linkedItem_, error)) {
        delete client;
        return nullptr;
    }
    return client;
}

bool LinkBox::setLinkMode(int mode, QString* error) {
    if (mode == LinkNone) {
        closeLink();
        return true;
    }
    if (mode != LinkAutomatic) {
        if (error)
            *error = QStringLiteral("link mode %1 is not supported").arg(mode);
        return false;
    }
    closeLink();
    linkedTopic_ = topic_;
    linkedItem_ = item_;
    client_ = openClient(error);
    if (!client_)
        return false;
    mode_ = LinkAutomatic;
    adviseStatus();
    return true;
}

void LinkBox::lost() {
    if (!client_)
        return;
    // Called from inside the client's own delivery: it goes once that ends.
    client_->deleteLater();
    client_ = nullptr;
    emit linkClosed();
    emit status(QStringLiteral("the link to %1 (%2) is lost; waiting for the host to come back")
                    .arg(linkedTopic_, linkedItem_));
    const QString name = dde::busNameFor(splitTopic(linkedTopic_).application);
    QDBusConnection bus = QDBusConnection::sessionBus();
    ownerWatch_ =
        new QDBusServiceWatcher(name, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(ownerWatch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (!newOwner.isEmpty())
                    ownerChanged();
            });
    // The name may have an owner again already; that change was before the
    // watch.
    if (!bus.isConnected())
        return;
    auto* asked = new QDBusPendingCallWatcher(
        bus.interface()->asyncCall(QStringLiteral("NameHasOwner"), name), ownerWatch_);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool())
            ownerChanged();
    });
}

void LinkBox::ownerChanged() {
    if (client_ || mode_ != LinkAutomatic || !ownerWatch_)
        return;
    ownerUntried_ = true;
    scheduleAttempt();
}

// One attempt at a time, and the next one no sooner than kRelinkSpacingMs
// after the last one began: a name that changes hands all the time cannot
// make a storm of calls or of status lines.
void LinkBox::scheduleAttempt() {
    if (!ownerUntried_ || attempt_ || client_ || attemptTimer_.isActive())
        return;
    // An attempt begun 500 ms ago leaves 1500 ms to wait; the timer then comes back here and the
    // conditions are tested anew. The first attempt does not wait.
    const qint64 wait =
        sinceAttempt_.isValid() ? kRelinkSpacingMs - sinceAttempt_.elapsed() : qint64(0);
    if (wait > 0) {
        attemptTimer_.start(int(wait));
        return;
    }
    startAttempt();
}

void LinkBox::startAttempt() {
    // Cleared before opening, so an owner change during the attempt sets it again and earns one
    // more try.
    ownerUntried_ = false;
    sinceAttempt_.start();
    const Topic t = splitTopic(linkedTopic_);
    attempt_ = newClient();
    connect(attempt_, &dde::DdeClient::opened, this, &LinkBox::attemptOpened);
    connect(attempt_, &dde::DdeClient::openFailed, this, &LinkBox::attemptFailed);
    attempt_->open(t.application, t.topic, linkedItem_);
}

void LinkBox::attemptOpened() {
    client_ = attempt_;
    attempt_ = nullptr;
    ownerUntried_ = false;
    attemptTimer_.stop();
    ownerWatch_->deleteLater();
    ownerWatch_ = nullptr;
    emit status(QStringLiteral("the link to %1 (%2) is back").arg(linkedTopic_, linkedItem_));
    emit linkRestored();
    adviseStatus();
}

// Without waiting: the link is made already, and a host that does not serve
// the item (an older one) keeps it as it is.
void LinkBox::adviseStatus() {
    if (statusItem_.isEmpty() || !client_)
        return;
    client_->adviseLater(statusItem_);
}

// A program that owns the name but does not serve the item leaves the box
// waiting for the next owner.
void LinkBox::attemptFailed(const QString& why) {
    // Called from inside the client's own answer: it goes once that ends.
    attempt_->deleteLater();
    // Must be null before scheduleAttempt, which does nothing while an attempt is set.
    attempt_ = nullptr;
    emit status(QStringLiteral("the link to %1 (%2) could not be made again (%3); waiting for "
                               "the next host")
                    .arg(linkedTopic_, linkedItem_, why.simplified()));
    // Tries again only if the owner changed during the failed attempt.
    scheduleAttempt();
}

} // namespace platform
