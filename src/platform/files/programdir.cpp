/*
 * Works out, once per run, where the program keeps its files and where it looks for those the
 * build installed. The lookups by file name go through place(), which returns a test override when
 * one is set and otherwise runs settle() on first use and keeps the result. settle() gathers the
 * facts of this start and passes them to functions that read neither environment variables nor
 * cached state. As the name the executable was started by can be relative, the first call has to
 * come before the working directory changes.
 */
#include "platform/files/programdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/auxv.h>

#ifndef SKIMBREL_INSTALL_BINDIR
#define SKIMBREL_INSTALL_BINDIR "/usr/local/bin"
#endif
#ifndef SKIMBREL_INSTALL_DATADIR
#define SKIMBREL_INSTALL_DATADIR "/usr/local/share/skimbrel"
#endif

namespace platform {
namespace {

struct Place {
    QString directory;
    bool perUser = false;
    // Where a per-user station's shipped files come from, in order: beside
    // the executable (a read-only station directory keeps them there), then
    // the installed data directory.
    QStringList shippedFrom;
};

Place g_testPlace;
Place g_place;
bool g_settled = false;

// canonicalFilePath() is empty for a path that does not exist; the cleaned text then stands in, so
// that two missing directories do not compare equal merely because both came out empty.
QString canonicalOrClean(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

QString execFileName() {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): getauxval gives the address as a number
    const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    return name ? QFile::decodeName(name) : QString();
}

Place settle() {
    const QString running = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    StartFacts facts;
    facts.launchDirectory = launchDirectory(execFileName(), running);
    facts.launchDirectoryWritable = QFileInfo(facts.launchDirectory).isWritable();
    facts.systemBinDirectory = QStringLiteral(SKIMBREL_INSTALL_BINDIR);
    facts.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    facts.home = QDir::homePath();
    Place place;
    place.directory = programDirectoryFor(facts);
    place.perUser = isSystemInstall(facts);
    place.shippedFrom = {facts.launchDirectory, QStringLiteral(SKIMBREL_INSTALL_DATADIR)};
    return place;
}

const Place& place() {
    // A test's place wins even after the real one was settled, and g_place is left untouched, so
    // clearing the override brings the earlier result back.
    if (!g_testPlace.directory.isEmpty())
        return g_testPlace;
    if (!g_settled) {
        g_place = settle();
        g_settled = true;
    }
    return g_place;
}

QString join(QString dir, const QString& name) {
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name;
}

} // namespace

bool isSystemInstall(const StartFacts& facts) {
    // Root may write the binary directory, so writability alone cannot tell.
    return canonicalOrClean(facts.launchDirectory) == canonicalOrClean(facts.systemBinDirectory) ||
           !facts.launchDirectoryWritable;
}

// With "/data" this gives /data/skimbrel; with "data" or nothing set, and a home of /home/op, it
// gives /home/op/.local/share/skimbrel.
QString perUserStation(const QString& xdgDataHome, const QString& home) {
    // A relative $XDG_DATA_HOME is invalid and is ignored.
    const QString base = QDir::isAbsolutePath(xdgDataHome)
                             ? xdgDataHome
                             : join(home, QStringLiteral(".local/share"));
    return join(QDir::cleanPath(base), QStringLiteral("skimbrel"));
}

QString programDirectoryFor(const StartFacts& facts) {
    if (isSystemInstall(facts))
        return perUserStation(facts.xdgDataHome, facts.home);
    return facts.launchDirectory;
}

QString launchDirectory(const QString& execFileName, const QString& runningExecutable) {
    if (!execFileName.isEmpty()) {
        const QFileInfo started(execFileName);
        // The start name is whatever was passed to execve, so it counts only if it resolves to the
        // running file. absolutePath() keeps the link's own directory: /station/run linked to
        // /opt/bin/prog gives /station, not /opt/bin.
        if (started.canonicalFilePath() == QFileInfo(runningExecutable).canonicalFilePath())
            return QDir::cleanPath(started.absolutePath());
    }
    return QFileInfo(runningExecutable).absolutePath();
}

QString programDirectory() {
    return place().directory;
}

QString programFile(const QString& name) {
    return join(programDirectory(), name);
}

QString prepareProgramDirectory() {
    const Place& p = place();
    // mkpath() makes missing parents too, so this one call also creates the station itself.
    if (p.perUser)
        QDir().mkpath(join(p.directory, QStringLiteral("text")));
    return p.directory;
}

// The installed copy of a shipped file, or an empty string.
QString installedCopy(const Place& p, const QString& name) {
    for (const QString& dir : p.shippedFrom) {
        QString path = join(dir, name);
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

QString shippedFile(const QString& name) {
    const Place& p = place();
    QString own = join(p.directory, name);
    if (p.perUser && !QFileInfo::exists(own)) {
        QString installed = installedCopy(p, name);
        if (!installed.isEmpty())
            return installed;
    }
    // Reached also when no copy exists anywhere, so the path returned may name a file that is not
    // there.
    return own;
}

bool provideShippedFile(const QString& name) {
    const Place& p = place();
    const QString own = join(p.directory, name);
    const QString installed = installedCopy(p, name);
    // A file already in the station is left as it is, so the operator's edits survive later
    // starts.
    if (!p.perUser || QFileInfo::exists(own) || installed.isEmpty())
        return false;
    QDir().mkpath(p.directory);
    if (!QFile::copy(installed, own))
        return false;
    // The installed copy is read-only; the operator's copy is theirs to edit.
    QFile::setPermissions(own, QFile::permissions(own) | QFile::WriteOwner);
    return true;
}

void setProgramDirectoryForTesting(const QString& dir, const QString& dataDir) {
    // perUser follows from dataDir alone: without one, shippedFile() answers from dir only.
    g_testPlace =
        Place{dir, !dataDir.isEmpty(), dataDir.isEmpty() ? QStringList() : QStringList{dataDir}};
}

} // namespace platform
