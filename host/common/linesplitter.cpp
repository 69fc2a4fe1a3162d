/*
 * Cuts a byte stream into lines ended by CR, LF or CR LF, however the bytes are divided between
 * calls. An unfinished line, a CR whose LF may still come and a skip in progress carry over to the
 * next feed(), until finish() clears them.
 */
#include "common/linesplitter.h"

#include <algorithm>

namespace packethost {

namespace {
const char* findLineEnd(const char* from, const char* to) {
    return std::find_if(from, to, [](char c) { return c == '\r' || c == '\n'; });
}
} // namespace

QList<QByteArray> LineSplitter::feed(QByteArrayView bytes) {
    QList<QByteArray> lines;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        // The CR has already ended its line, so an LF after it, even in a later call, must not
        // give an empty one.
        if (afterCr_) {
            afterCr_ = false;
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        if (skipping_) {
            const char* eol = findLineEnd(p, end);
            work_ += quint64(eol - p);
            if (eol == end)
                break;
            skipping_ = false;
            afterCr_ = *eol == '\r';
            p = eol + 1;
            continue;
        }
        // Search no further than the line may still reach: a line end just
        // past its room still ends a line of exactly the limit.
        const qsizetype room = std::max<qsizetype>(0, maxLine_ - pending_.size());
        // With a limit of 5 and 3 bytes pending, room is 2 and three bytes are searched.
        const bool bounded = end - p > room;
        const char* const reach = bounded ? p + room + 1 : end;
        const char* eol = findLineEnd(p, reach);
        work_ += quint64(eol - p);
        if (eol == reach && bounded) {
            if (overlong_ == Overlong::Skip) {
                ++skipped_;
                pending_ = QByteArray();
                skipping_ = true;
                p += room;
                continue;
            }
            pending_.append(p, room);
            work_ += quint64(room);
            p += room;
            lines.append(std::move(pending_));
            pending_ = QByteArray();
            continue;
        }
        pending_.append(p, eol - p);
        work_ += quint64(eol - p);
        // Without a line end the bytes wait in pending_ for the next call.
        if (eol == end)
            break;
        afterCr_ = *eol == '\r';
        lines.append(std::move(pending_));
        pending_ = QByteArray();
        p = eol + 1;
    }
    return lines;
}

QList<QByteArray> LineSplitter::finish() {
    QList<QByteArray> lines;
    // A last line without an end is still given; a skipped one left nothing in pending_.
    if (!pending_.isEmpty())
        lines.append(pending_);
    pending_.clear();
    afterCr_ = false;
    skipping_ = false;
    return lines;
}

} // namespace packethost
