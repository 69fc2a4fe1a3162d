#pragma once
// Cuts a byte stream into lines at CR LF, LF or CR (a CR LF pair split
// between two pieces is still one line end), for replayed logs and
// standard input.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace packethost {

class LineSplitter {
public:
    // The lines completed by these bytes, without their line ends.
    QList<QByteArray> feed(QByteArrayView bytes);
    // At the end of the stream: the last line if it had no line end.
    QList<QByteArray> finish();

private:
    QByteArray pending_;
    bool afterCr_ = false;
};

} // namespace packethost
