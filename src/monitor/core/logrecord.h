#pragma once
// The running log (--log): the form of its records, and when a failing log
// is told on standard error.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

namespace monitor {

// "== 2026-12-24 19:30:01 +0000" for a moment, in the time zone it carries
// (the local one for the log), with that zone's offset from UTC.
QByteArray logStamp(const QDateTime& when);

// One record: the stamp line, CR LF, then the shown bytes exactly as they
// were appended to the views.
QByteArray logRecord(const QDateTime& when, QByteArrayView shown);

// Tells a failing log once, and once more when writing works again, with the
// number of records that were missed meanwhile.
class LogHealth {
public:
    // The status line to write, or an empty string when there is none.
    QString failed(const QString& file, const QString& reason);
    QString written(const QString& file);
    qint64 missed() const { return missed_; }

private:
    qint64 missed_ = 0;
    bool failing_ = false;
};

} // namespace monitor
