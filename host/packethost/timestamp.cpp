/*
 * Puts the receive time into an update's header line and reads the clock for it.
 */
#include "packethost/timestamp.h"

#include <QDateTime>

namespace packethost {

QByteArray stampHeader(const QByteArray& update, QTime received) {
    if (!update.startsWith("fm "))
        return update;
    // The stamp goes before the first CR, or at the end if there is none: "fm A to B" received at
    // 09:05:07 becomes "fm A to B [09:05:07]".
    qsizetype end = update.indexOf('\r');
    if (end < 0)
        end = update.size();
    const QByteArray stamp = " [" + received.toString(QStringLiteral("HH:mm:ss")).toLatin1() + ']';
    QByteArray stamped = update;
    stamped.insert(end, stamp);
    return stamped;
}

// None gives UTC too.
QTime receivedNow(TimeStamps stamps) {
    return stamps == TimeStamps::Local ? QDateTime::currentDateTime().time()
                                       : QDateTime::currentDateTimeUtc().time();
}

} // namespace packethost
