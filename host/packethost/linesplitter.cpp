/*
 * Cuts bytes into lines as they arrive, carrying an unfinished line and a trailing CR over from
 * one feed() to the next. finish() hands out what is left and makes the splitter ready for a new
 * stream.
 */
#include "packethost/linesplitter.h"

#include <algorithm>

namespace packethost {

QList<QByteArray> LineSplitter::feed(QByteArrayView bytes) {
    QList<QByteArray> lines;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        // "ab\r" and then "\ncd\n" give "ab" and "cd", with no empty line between.
        if (afterCr_) {
            afterCr_ = false;
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        const char* eol = std::find_if(p, end, [](char c) { return c == '\r' || c == '\n'; });
        // Take no more than the line may still hold.
        const qsizetype room = maxLine_ - pending_.size();
        // With a limit of 4, "abcdefgh\n" gives "abcd" and "efgh"; a line that just fits is not
        // cut.
        if (eol - p > room) {
            pending_.append(p, room);
            p += room;
            lines.append(std::move(pending_));
            pending_ = QByteArray();
            continue;
        }
        pending_.append(p, eol - p);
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
    if (!pending_.isEmpty())
        lines.append(pending_);
    pending_.clear();
    afterCr_ = false;
    return lines;
}

} // namespace packethost
