#pragma once
// A pseudo-terminal standing in for a serial TNC: the test writes to the
// master side; the source reads the slave as it would a tty.
#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace kisstest {

struct Pty {
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            slavePath = QString::fromLocal8Bit(::ptsname(master));
    }
    ~Pty() { close(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    void close() {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    bool write(const QByteArray& bytes) const {
        return ::write(master, bytes.constData(), bytes.size()) == bytes.size();
    }

    int master = -1;
    QString slavePath; // empty when no pty could be had
};

} // namespace kisstest
