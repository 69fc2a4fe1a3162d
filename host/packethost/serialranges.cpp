/*
 * Turns gaps in a recording into short text, in the order given; ranges are neither sorted nor
 * merged here, and an empty list gives an empty string.
 */
#include "packethost/serialranges.h"

#include <QStringList>

namespace packethost {

QString serialRanges(const QList<std::pair<quint64, quint64>>& ranges) {
    constexpr qsizetype kShown = 8;
    QStringList shown;
    for (qsizetype i = 0; i < ranges.size() && i < kShown; ++i) {
        const auto [first, last] = ranges[i];
        shown.append(first == last ? QString::number(first)
                                   : QStringLiteral("%1-%2").arg(first).arg(last));
    }
    // With 10 ranges, eight are listed, then "and 2 more ranges".
    if (ranges.size() > kShown)
        shown.append(QStringLiteral("and %1 more ranges").arg(ranges.size() - kShown));
    return shown.join(QStringLiteral(", "));
}

} // namespace packethost
