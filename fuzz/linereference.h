#pragma once
// How lines are cut, one byte at a time, as plainly as it can be written:
// the reference that the fuzz targets hold the line readers to.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace linefuzz {

struct Reference {
    QList<QByteArray> lines;
    quint64 skipped = 0;
};

// The rules, one byte at a time.
inline Reference reference(QByteArrayView data, qsizetype limit, bool skip) {
    Reference r;
    QByteArray line;
    bool afterCr = false;
    bool skipping = false;
    for (const char c : data) {
        if (afterCr) {
            afterCr = false;
            if (c == '\n')
                continue;
        }
        if (c == '\r' || c == '\n') {
            afterCr = c == '\r';
            if (!skipping)
                r.lines.append(line);
            line.clear();
            skipping = false;
            continue;
        }
        if (skipping)
            continue;
        if (line.size() == limit) {
            if (skip) {
                ++r.skipped;
                skipping = true;
                line.clear();
                continue;
            }
            r.lines.append(line);
            line.clear();
        }
        line += c;
    }
    if (!line.isEmpty())
        r.lines.append(line);
    return r;
}

} // namespace linefuzz
