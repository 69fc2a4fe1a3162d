/*
 * Turns application and topic names of any spelling into D-Bus names through one shared escaping
 * step, and cuts the interface's XML out of a file in the Qt resources. Failure is reported as an
 * empty string.
 */
#include "platform/dde/ddewire.h"

#include <QFile>

namespace platform::dde {
namespace {
constexpr int kMaxBusNameLength = 255;
constexpr char kHex[] = "0123456789abcdef";
} // namespace

QString escapeElement(const QString& name) {
    QString out;
    const QByteArray utf8 = name.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        // The underscore is escaped too, so an escape can't be mistaken for literal text: "a_b"
        // gives "a_5fb". A leading digit is escaped because a bus-name element may not begin with
        // one: "7x" gives "_37x".
        if (letter || (digit && i > 0)) {
            out += QLatin1Char(char(c));
        } else {
            out += QLatin1Char('_');
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 15]);
        }
    }
    return out;
}

QString busNameFor(const QString& application) {
    if (application.isEmpty())
        return {};
    const QString name = QStringLiteral("org.skimbrel.dde.") + escapeElement(application);
    // The limit applies after escaping, where one byte may have become three characters. The
    // prefix takes 17, which leaves 238.
    return name.size() <= kMaxBusNameLength ? name : QString();
}

QString objectPathFor(const QString& topic) {
    if (topic.isEmpty())
        return {};
    return QStringLiteral("/org/skimbrel/dde/") + escapeElement(topic);
}

QString hostLinkTopic() {
    return QLatin1String(kHostApplication) + QLatin1Char('|') + QLatin1String(kHostTopic);
}

QString interfaceXml() {
    // The <interface> element of the description file, as introspection
    // shows it inside the server's <node>.
    static const QString xml = [] {
        QFile file(QStringLiteral(":/org/skimbrel/dde/org.skimbrel.dde.Conversation.xml"));
        const QString text =
            file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        const qsizetype begin = text.indexOf(QLatin1String("<interface "));
        const QLatin1String endTag("</interface>\n");
        const qsizetype end = text.indexOf(endTag, begin);
        // If the file can't be opened, both searches give -1, and the static keeps that empty
        // result until the process ends.
        return begin < 0 || end < 0 ? QString() : text.mid(begin, end + endTag.size() - begin);
    }();
    return xml;
}

} // namespace platform::dde
