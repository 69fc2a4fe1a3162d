#pragma once
// Cuts a byte stream into lines at CR LF, LF or CR (a CR LF pair split
// between two pieces is still one line end), for replayed logs and
// standard input. A line that grows past the limit is handed on in pieces
// of that length, so that a stream without line ends stays in bounded
// memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace packethost {

class LineSplitter {
public:
    static constexpr qsizetype kDefaultMaxLine = 1 << 20;
    explicit LineSplitter(qsizetype maxLine = kDefaultMaxLine) : maxLine_(maxLine) {}

    // The lines completed by these bytes, without their line ends.
    QList<QByteArray> feed(QByteArrayView bytes);
    // At the end of the stream: the last line if it had no line end.
    QList<QByteArray> finish();

private:
    qsizetype maxLine_;
    QByteArray pending_;
    bool afterCr_ = false;
};

} // namespace packethost
