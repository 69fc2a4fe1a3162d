/*
 * Splits the settings bytes into lines and applies each known key to the target as soon as it is
 * met, so a value that stops the reading leaves the earlier lines in effect. Geometry goes through
 * a table of keys and setters, while word wrap and font size are handled apart. Lines with no
 * known key are passed over.
 */
#include "monitor/core/settingsreader.h"

#include "monitor/core/settingskeys.h"

#include <cmath>
#include <optional>

namespace monitor {
namespace {

// Far beyond any screen, yet safe to turn into whole pixels.
constexpr double kGeometryLimit = 1e9;

// A value keeps its bytes: Latin-1 maps each byte to one character and back.
QString valueText(const QByteArray& value) {
    return QString::fromLatin1(value);
}

std::optional<double> geometryValue(const QByteArray& value, double fallback) {
    if (value.isEmpty())
        return fallback;
    const auto n = font::FontSizeSetting::parseNumber(valueText(value));
    // The limit itself is still accepted, and either failure ends the whole reading, not just this
    // line.
    if (!n || std::fabs(*n) > kGeometryLimit)
        return std::nullopt;
    return *n;
}

} // namespace

QList<QByteArray> splitSettingsLines(const QByteArray& data) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i] != '\r')
            continue;
        lines.append(data.mid(start, i - start));
        // Only an LF right after the CR belongs to the line end; two CRs in a row give an empty
        // line between them.
        if (i + 1 < n && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Bytes after the last CR form a line of their own, but a final line end adds no empty one:
    // "A\rB" gives two lines, "A\r" gives one.
    if (start < n)
        lines.append(data.mid(start));
    return lines;
}

bool readSettings(const QByteArray& data, SettingsTarget& target) {
    using Setter = void (SettingsTarget::*)(double);
    struct GeometryKey {
        const char* key;
        Setter set;
        // Used for a key with an empty value; a key that is absent leaves the target as it was.
        double fallback;
    };
    const GeometryKey geometry[] = {
        {kKeyTop, &SettingsTarget::setTop, kDefaultTop},
        {kKeyLeft, &SettingsTarget::setLeft, kDefaultLeft},
        {kKeyHeight, &SettingsTarget::setHeight, kDefaultHeight},
        {kKeyWidth, &SettingsTarget::setWidth, kDefaultWidth},
    };

    for (const QByteArray& line : splitSettingsLines(data)) {
        for (const GeometryKey& g : geometry) {
            if (!line.startsWith(g.key))
                continue;
            const auto v = geometryValue(line.mid(qstrlen(g.key)), g.fallback);
            if (!v)
                return false;
            (target.*g.set)(*v);
        }
        if (line.startsWith(kKeyWordWrap)) {
            // An empty value counts as TRUE; only FALSE shows the wrapping view.
            target.setText4Visible(line.mid(qstrlen(kKeyWordWrap)) == "FALSE");
        }
        if (line.startsWith(kKeyFontSize)) {
            const QByteArray v = line.mid(qstrlen(kKeyFontSize));
            const auto setting = v.isEmpty() ? font::FontSizeSetting::fromNumber(kDefaultFontSize)
                                             : font::FontSizeSetting::fromText(valueText(v));
            // Handed over before the number is checked, so the target receives the setting even
            // when reading stops at this line.
            target.setFontSizeSetting(setting);
            if (!setting.number())
                return false;
            // A number that matches none of the choices is no failure: the size is left alone and
            // reading goes on.
            if (const auto size = setting.choiceAmong(kAppliedFontSizes, target.twipsPerPixel()))
                target.setFontSize(*size);
        }
    }
    return true;
}

} // namespace monitor
