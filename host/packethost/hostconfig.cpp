#include "packethost/hostconfig.h"

#include "packethost/optiontable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace packethost {
namespace {

using Role = HostOption::Role;

// One line's option, checked against the table. Fails with the reason.
bool readEntry(const QString& line, const QString& home, HostConfigEntry* entry, QString* why) {
    auto fail = [why](const QString& reason) {
        *why = reason;
        return false;
    };
    const qsizetype equals = line.indexOf(u'=');
    const QString name = (equals < 0 ? line : line.left(equals)).trimmed();
    QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
    if (name.startsWith(QLatin1String("--")))
        return fail(QStringLiteral("write the option without dashes: \"%1\"").arg(name.mid(2)));
    if (name.isEmpty())
        return fail(QStringLiteral("a value without an option name"));
    const HostOption* option = findHostOption(name);
    if (!option)
        return fail(QStringLiteral("unknown option \"%1\"").arg(name));
    if (option->commandLineOnly)
        return fail(QStringLiteral("\"%1\" belongs on the command line").arg(name));
    const bool flag = option->valueName.isEmpty();
    if (flag && equals >= 0)
        return fail(QStringLiteral("\"%1\" takes no value").arg(name));
    if (!flag && !option->optionalValue && value.isEmpty())
        return fail(QStringLiteral("\"%1\" needs a value: %1 = ...").arg(name));
    if (option->optionalValue && equals >= 0 && value.isEmpty())
        return fail(QStringLiteral("\"%1\" needs a value after =").arg(name));
    // A service starts in a folder of the bus's choosing: no relative paths.
    if (option->path) {
        if (value.startsWith(QLatin1String("~/")))
            value = home + value.mid(1);
        else if (!value.startsWith(u'/'))
            return fail(QStringLiteral("\"%1\" takes a full path, from / or ~/").arg(name));
    }
    entry->name = name;
    entry->option = option;
    entry->value = value;
    entry->argument =
        equals < 0 ? QStringLiteral("--") + name : QStringLiteral("--%1=%2").arg(name, value);
    return true;
}

bool names(const QList<GivenOption>& given, const QString& name) {
    for (const GivenOption& g : given) {
        if (g.option->name == name)
            return true;
    }
    return false;
}

bool namesSource(const QList<GivenOption>& given) {
    for (const GivenOption& g : given) {
        if (g.option->role == Role::Source)
            return true;
    }
    return false;
}

// The file's options under the command line's, entry by entry: an option
// on the command line drops the file's; a source there drops the file's
// sources and the settings that go with them.
QList<GivenOption> merged(const QList<HostConfigEntry>& entries,
                          const QList<GivenOption>& commandLine) {
    const bool sourceOnCommandLine = namesSource(commandLine);
    QList<GivenOption> all;
    for (const HostConfigEntry& e : entries) {
        if (names(commandLine, e.name) || (sourceOnCommandLine && e.option->role != Role::Host))
            continue;
        all.append({e.option, e.value, e.line});
    }
    return all + commandLine;
}

// The file's line to name with a fault: the last of the file's options
// that bring it; none when the command line brings it alone.
int faultLine(const QList<GivenOption>& given, const OptionFault& fault) {
    int line = 0;
    for (qsizetype i : fault.given)
        line = qMax(line, given[i].line);
    return line;
}

} // namespace

bool readHostConfig(const QByteArray& text, const QString& home, QList<HostConfigEntry>* entries,
                    QString* error) {
    entries->clear();
    const QList<QByteArray> lines = text.split('\n');
    // The host's options come once; a source's settings once for each
    // source, which may come again.
    QStringList seen;
    QStringList seenHere;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        HostConfigEntry entry;
        entry.line = number;
        QString why;
        if (readEntry(line, home, &entry, &why)) {
            const HostOption::Role role = entry.option->role;
            QStringList& names = role == Role::Host ? seen : seenHere;
            if (role == Role::Source)
                seenHere.clear();
            else if (names.contains(entry.name))
                why = QStringLiteral("\"%1\" is set twice").arg(entry.name);
            names << entry.name;
        }
        if (!why.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(number).arg(why);
            return false;
        }
        entries->append(entry);
    }
    return true;
}

bool parseHostOptions(const QStringList& arguments, const QString& configPath,
                      const QByteArray& configText, const QString& home, HostOptions& options,
                      QString* error, bool* serviceDefault) {
    if (serviceDefault)
        *serviceDefault = false;
    // A command line that does not parse, or asks for help or the version,
    // is answered without the file.
    QList<GivenOption> commandLine;
    if (!readCommandLine(arguments, &commandLine, error))
        return false;
    OptionFault fault;
    if (names(commandLine, QStringLiteral("help")) ||
        names(commandLine, QStringLiteral("version"))) {
        if (applyOptions(commandLine, options, &fault))
            return true;
        *error = fault.why;
        return false;
    }
    QList<HostConfigEntry> entries;
    if (!readHostConfig(configText, home, &entries, error)) {
        *error = configPath + u':' + *error;
        return false;
    }
    QList<GivenOption> given = merged(entries, commandLine);
    const bool useDefault = names(given, QStringLiteral("service")) && !namesSource(given);
    if (useDefault)
        given.append({findHostOption(QStringLiteral("kiss")), QLatin1String(kServiceDefaultTnc)});
    if (!applyOptions(given, options, &fault)) {
        const int line = faultLine(given, fault);
        *error =
            line ? QStringLiteral("%1:%2: %3").arg(configPath).arg(line).arg(fault.why) : fault.why;
        return false;
    }
    if (serviceDefault)
        *serviceDefault = useDefault;
    return true;
}

// A relative XDG_CONFIG_HOME counts as unset, so the path does not hang on the working directory.
QString hostConfigPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/packet-host/packet-host.conf");
}

bool readHostConfigFile(const QString& path, QByteArray* text, QString* error) {
    text->clear();
    QFile file(path);
    // exists() follows links, so a link to nowhere looks absent. It is let through to open(),
    // which reports it: the operator meant to have a file there.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2")
                     .arg(path, QFileInfo(path).isDir() ? QStringLiteral("it is a folder")
                                                        : file.errorString());
        return false;
    }
    // Options fit in a few lines; anything much longer is not this file.
    constexpr qint64 kMaxBytes = 1 << 20;
    *text = file.read(kMaxBytes + 1);
    // One byte more than the limit was asked for, so 1048576 bytes pass and 1048577 show that the
    // file is longer.
    if (text->size() > kMaxBytes) {
        *error = QStringLiteral("cannot read %1: longer than 1 MiB").arg(path);
        return false;
    }
    return true;
}

} // namespace packethost
