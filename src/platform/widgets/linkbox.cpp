#include "platform/widgets/linkbox.h"

#include "platform/dde/ddeclient.h"
#include "platform/dde/ddewire.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace platform {
namespace {

struct Topic {
    QString application;
    QString topic;
};
Topic splitTopic(const QString& linkTopic) {
    const qsizetype bar = linkTopic.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {};
    return {linkTopic.left(bar), linkTopic.mid(bar + 1)};
}

} // namespace

LinkBox::LinkBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    hide();
}

LinkBox::~LinkBox() = default;

void LinkBox::setText(const QByteArray& text) {
    text_ = text;
    emit changed();
}

void LinkBox::closeLink() {
    mode_ = LinkNone;
    delete ownerWatch_;
    ownerWatch_ = nullptr;
    delete client_;
    client_ = nullptr;
}

dde::DdeClient* LinkBox::openClient(QString* error) {
    const Topic t = splitTopic(linkedTopic_);
    auto* client = new dde::DdeClient(this);
    const QString item = linkedItem_;
    connect(client, &dde::DdeClient::data, this,
            [this, item](const QString& from, const QByteArray& text) {
                if (from == item)
                    setText(text);
            });
    connect(client, &dde::DdeClient::terminated, this, &LinkBox::lost);
    connect(client, &dde::DdeClient::status, this, &LinkBox::status);
    if (!client->initiate(t.application, t.topic, error) || !client->advise(item, error)) {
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
    ownerWatch_ = new QDBusServiceWatcher(name, QDBusConnection::sessionBus(),
                                          QDBusServiceWatcher::WatchForRegistration, this);
    connect(ownerWatch_, &QDBusServiceWatcher::serviceRegistered, this, &LinkBox::tryAgain);
    // The name may have an owner again already; that change was before the watch.
    QMetaObject::invokeMethod(this, &LinkBox::tryAgain, Qt::QueuedConnection);
}

void LinkBox::tryAgain() {
    if (client_ || mode_ != LinkAutomatic || !ownerWatch_)
        return;
    const QString name = ownerWatch_->watchedServices().value(0);
    if (!QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value())
        return;
    // A program that owns the name but does not serve the item leaves the
    // box waiting for the next owner.
    client_ = openClient(nullptr);
    if (!client_)
        return;
    ownerWatch_->deleteLater();
    ownerWatch_ = nullptr;
    emit status(QStringLiteral("the link to %1 (%2) is back").arg(linkedTopic_, linkedItem_));
    emit linkRestored();
}

} // namespace platform
