/*
 * Keeps at most one DDE client, whose data for the linked item becomes the box's text. setLinkMode
 * drops the old client, then starts a new one and keeps it only if both initiate and advise
 * succeed.
 */
#include "platform/linkbox.h"

#include "platform/dde/ddeclient.h"

namespace platform {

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
    delete client_;
    client_ = nullptr;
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
    // The first bar splits the topic: "A|B|C" gives application "A" and topic "B|C"; without a bar
    // both are empty.
    const qsizetype bar = topic_.indexOf(QLatin1Char('|'));
    const QString application = bar < 0 ? QString() : topic_.left(bar);
    const QString topic = bar < 0 ? QString() : topic_.mid(bar + 1);
    auto* client = new dde::DdeClient(this);
    // The handler keeps its own copy, so a later change of item_ does not alter what this link
    // accepts.
    const QString item = item_;
    connect(client, &dde::DdeClient::data, this,
            [this, item](const QString& from, const QByteArray& text) {
                if (from == item)
                    setText(text);
            });
    connect(client, &dde::DdeClient::terminated, this, &LinkBox::linkClosed);
    if (!client->initiate(application, topic, error) || !client->advise(item_, error)) {
        delete client;
        return false;
    }
    client_ = client;
    mode_ = LinkAutomatic;
    return true;
}

} // namespace platform
