#pragma once
// The file form of a recorded monitor log. Updates hold CRs inside them, so
// a recording cannot be one update per plain line: it starts with a
// signature line, then holds one update per line with backslash, CR and LF
// escaped as \\, \r and \n; every other byte, NUL and 8-bit ones included,
// stays as it is. A file without the signature is a plain log of lines.
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace packethost {

// The first line of a recording, without its LF.
inline constexpr char kRecordSignature[] = "#packet-host recording 1";

// One update as one line of a recording, LF included.
QByteArray encodeRecord(QByteArrayView update);
// A line of a recording (without its LF) back to the update; nullopt for a
// backslash followed by anything but \, r or n, or at the end of the line.
std::optional<QByteArray> decodeRecord(QByteArrayView line);

} // namespace packethost
