#pragma once
// --timestamps: the header line of each update (its first line, when it is
// a "fm ... to ..." line) ends with the time the frame was received, as
// " [HH:MM:SS]". Other updates pass unchanged.
#include <QByteArray>
#include <QTime>

namespace packethost {

enum class TimeStamps { None, Utc, Local };

QByteArray stampHeader(const QByteArray& update, QTime received);
// The time now, in UTC or local time.
QTime receivedNow(TimeStamps stamps);

} // namespace packethost
