/*
 * Turns a snapshot of the window into the bytes of the settings file, one key, value and line end
 * at a time, in a form the settings reader takes back.
 */
#include "monitor/core/settingswriter.h"

#include "monitor/core/settingskeys.h"

namespace monitor {
namespace {

QByteArray number(double v) {
    return font::FontSizeSetting::formatNumber(v).toLatin1();
}

void line(QByteArray& out, const char* key, const QByteArray& value) {
    out += key;
    out += value;
    out += "\r\n";
}

} // namespace

QByteArray formatSettings(const SettingsSnapshot& s) {
    QByteArray out;
    line(out, kKeyTop, number(s.top));
    line(out, kKeyLeft, number(s.left));
    line(out, kKeyHeight, number(s.height));
    line(out, kKeyWidth, number(s.width));
    // The value is the reverse of the flag: FALSE is what makes the reader show this view again.
    if (s.text4Visible) {
        line(out, kKeyWordWrap, "FALSE");
        line(out, kKeyFontSize, number(s.text4PointSize));
    } else {
        line(out, kKeyWordWrap, "TRUE");
        line(out, kKeyFontSize, s.fontSizeSetting.text().toLatin1());
    }
    return out;
}

} // namespace monitor
