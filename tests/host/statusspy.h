#pragma once
// How many of a source's status lines, caught by a QSignalSpy, hold a text.
#include <QSignalSpy>
#include <QString>

namespace kisstest {

inline int countContaining(const QSignalSpy& spy, const QString& part) {
    int n = 0;
    for (const QList<QVariant>& args : spy)
        n += args.at(0).toString().contains(part);
    return n;
}

} // namespace kisstest
