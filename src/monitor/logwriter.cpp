/*
 * Appends each arrival the window shows to a log file and tells of trouble on standard error.
 * open() settles the path and opens the file, then follow() ties the window's signal to write().
 * LogHealth words what is said of each success or failure.
 */
#include "monitor/logwriter.h"

#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace monitor {
namespace {

// An empty line prints nothing, so write() can pass on what health_ returns without looking at it.
void statusLine(const QString& line) {
    if (!line.isEmpty()) {
        std::fprintf(stderr, "skimbrel: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

} // namespace

QString LogWriter::pathFor(const QString& name) {
    if (QDir::isAbsolutePath(name))
        return name;
    return platform::programFile(QStringLiteral("text/") + name);
}

bool LogWriter::open(const QString& name) {
    path_ = pathFor(name);
    // The station's text/ folder may not be there yet; a folder named in
    // full is the operator's to make.
    if (!QDir::isAbsolutePath(name))
        QDir().mkpath(QFileInfo(path_).path());
    QString error;
    if (!file_.open(path_, &error)) {
        statusLine(
            QStringLiteral("cannot log to %1: %2").arg(QDir::toNativeSeparators(path_), error));
        return false;
    }
    return true;
}

void LogWriter::follow(frmfilt& w) {
    w.shownInFull = true;
    // Qt does not merge repeated connections: following the same window twice would log each
    // arrival twice.
    connect(&w, &frmfilt::arrivalShown, this, &LogWriter::write);
}

void LogWriter::write(const QByteArray& shown) {
    QString error;
    const QString file = QDir::toNativeSeparators(path_);
    if (file_.append(logRecord(QDateTime::currentDateTime(), shown), &error))
        statusLine(health_.written(file));
    else
        statusLine(health_.failed(file, error));
}

} // namespace monitor
