#include "platform/dde/ddewire.h"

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
    return name.size() <= kMaxBusNameLength ? name : QString();
}

QString objectPathFor(const QString& topic) {
    if (topic.isEmpty())
        return {};
    return QStringLiteral("/org/skimbrel/dde/") + escapeElement(topic);
}

QString interfaceXml() {
    // Kept equal to org.skimbrel.dde.Conversation.xml (a test compares them).
    return QStringLiteral(R"(<interface name="org.skimbrel.dde.Conversation">
  <method name="Initiate"/>
  <method name="Terminate"/>
  <method name="Advise">
    <arg name="item" type="s" direction="in"/>
    <arg name="format" type="s" direction="in"/>
  </method>
  <method name="Unadvise">
    <arg name="item" type="s" direction="in"/>
    <arg name="format" type="s" direction="in"/>
  </method>
  <method name="Request">
    <arg name="item" type="s" direction="in"/>
    <arg name="format" type="s" direction="in"/>
    <arg name="data" type="ay" direction="out"/>
  </method>
  <signal name="Data">
    <arg name="item" type="s"/>
    <arg name="data" type="ay"/>
    <arg name="sequence" type="t"/>
  </signal>
</interface>
)");
}

} // namespace platform::dde
