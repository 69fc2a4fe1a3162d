/*
 * Builds the bytes of a log record and decides when a failing log deserves a status line. Neither
 * part touches a file: the caller reports each failed and each successful write, and gets text
 * back only when one follows the other.
 */
#include "monitor/core/logrecord.h"

#include <cstdlib>

namespace monitor {

QByteArray logStamp(const QDateTime& when) {
    // The sign is taken apart from the digits: -12600 seconds give -210 minutes, then 210, written
    // as " -0330".
    const int offset = when.offsetFromUtc() / 60;
    const int minutes = std::abs(offset);
    // Digits formatted by hand: the stamp must not follow the user's locale.
    return QByteArray("== ") + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1() +
           QByteArray(offset < 0 ? " -" : " +") +
           QByteArray::number(minutes / 60).rightJustified(2, '0') +
           QByteArray::number(minutes % 60).rightJustified(2, '0');
}

QByteArray logRecord(const QDateTime& when, QByteArrayView shown) {
    QByteArray record = logStamp(when);
    record.reserve(record.size() + 2 + shown.size());
    record += "\r\n";
    record += shown;
    return record;
}

QString LogHealth::failed(const QString& file, const QString& reason) {
    // Counted before the early return, so silent failures are in the number too: three failures,
    // then a success, report "3 records missed".
    ++missed_;
    if (failing_)
        return QString();
    failing_ = true;
    return QStringLiteral("the log %1 cannot be written (%2); the watch goes on, and what is "
                          "shown meanwhile is missing from the log")
        .arg(file, reason);
}

QString LogHealth::written(const QString& file) {
    if (!failing_)
        return QString();
    failing_ = false;
    const qint64 missed = missed_;
    missed_ = 0;
    return QStringLiteral("the log %1 is written again; %2 record%3 missed")
        .arg(file)
        .arg(missed)
        .arg(missed == 1 ? QString() : QStringLiteral("s"));
}

} // namespace monitor
