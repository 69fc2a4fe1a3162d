#pragma once
// Cuts a byte stream into lines at CR LF, LF or CR (a CR LF pair split
// between two pieces is still one line end), for replayed logs, standard
// input and APRS-IS. A line that grows past the limit is either handed on
// in pieces of that length, or skipped to its end; either way the stream
// stays in bounded memory. Every byte fed is looked at a bounded number of
// times, whatever the sizes of the pieces and of the lines.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace packethost {

class LineSplitter {
public:
    // What becomes of a line longer than the limit.
    enum class Overlong {
        Split, // handed on in pieces of the limit's length
        Skip,  // dropped up to its line end, and counted
    };
    static constexpr qsizetype kDefaultMaxLine = 1 << 20;
    explicit LineSplitter(qsizetype maxLine = kDefaultMaxLine, Overlong overlong = Overlong::Split)
        : maxLine_(maxLine), overlong_(overlong) {}

    // A new limit for what comes next; a line begun is kept.
    void setLimit(qsizetype maxLine, Overlong overlong) {
        maxLine_ = maxLine;
        overlong_ = overlong;
    }

    // The lines completed by these bytes, without their line ends.
    QList<QByteArray> feed(QByteArrayView bytes);
    // At the end of the stream: the last line if it had no line end.
    QList<QByteArray> finish();

    // Lines skipped for their length so far (Overlong::Skip).
    quint64 skipped() const { return skipped_; }
    // Bytes searched or copied so far: the work that feeding has cost.
    quint64 work() const { return work_; }

private:
    qsizetype maxLine_;
    Overlong overlong_;
    QByteArray pending_;
    bool afterCr_ = false;
    bool skipping_ = false;
    quint64 skipped_ = 0;
    quint64 work_ = 0;
};

} // namespace packethost
