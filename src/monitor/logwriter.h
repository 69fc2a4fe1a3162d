#pragma once
// The running log (--log FILE): every shown arrival appended to FILE as one
// record, as it is shown.
#include "monitor/core/logrecord.h"
#include "platform/files/appendfile.h"

#include <QObject>

namespace monitor {

class frmfilt;

class LogWriter : public QObject {
    Q_OBJECT
public:
    // A relative name is taken in the station's text/ folder.
    static QString pathFor(const QString& name);

    // Opens (or creates) the log. False, after a status line on standard
    // error, when it cannot be: a symlink or anything but a regular file
    // never is.
    bool open(const QString& name);
    bool isOpen() const { return file_.isOpen(); }
    // From now on every arrival the window shows is logged, in full.
    void follow(frmfilt& w);
    // One record, stamped now. A failure is told once and the watch goes on;
    // the first record that is written again tells how many were missed.
    void write(const QByteArray& shown);

private:
    platform::AppendFile file_;
    QString path_;
    LogHealth health_;
};

} // namespace monitor
