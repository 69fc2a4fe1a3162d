#include "packethost/linesplitter.h"

namespace packethost {

QList<QByteArray> LineSplitter::feed(QByteArrayView bytes) {
    QList<QByteArray> lines;
    for (const char c : bytes) {
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        if (c == '\r' || c == '\n') {
            lines.append(pending_);
            pending_.clear();
        } else {
            pending_.append(c);
        }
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
