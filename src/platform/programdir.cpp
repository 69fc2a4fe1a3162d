/*
 * Resolves file names against the executable's directory, or against the test directory while one
 * is set.
 */
#include "platform/programdir.h"

#include <QCoreApplication>

namespace platform {
namespace {
QString g_testDir;
}

QString programDirectory() {
    if (!g_testDir.isEmpty())
        return g_testDir;
    return QCoreApplication::applicationDirPath();
}

QString programFile(const QString& name) {
    QString dir = programDirectory();
    // A root directory already ends in a slash: "/" and "a" give "/a".
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name;
}

void setProgramDirectoryForTesting(const QString& dir) {
    g_testDir = dir;
}

} // namespace platform
