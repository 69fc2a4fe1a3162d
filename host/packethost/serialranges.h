#pragma once
// Serials in ranges, as status lines give them: "2-4, 6", the first eight
// ranges and how many more there are.
#include <QList>
#include <QString>
#include <utility>

namespace packethost {

QString serialRanges(const QList<std::pair<quint64, quint64>>& ranges);

} // namespace packethost
