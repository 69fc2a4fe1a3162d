#include "packethost/hostconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace packethost {
namespace {

// A source option and the options that only make sense with some source:
// a source on the command line replaces all of these from the file.
const QStringList kSourceOptions{"demo", "replay",  "stdin",    "kiss",  "kiss-device",
                                 "agw",  "aprs-is", "agw-port", "login", "filter",
                                 "loop", "follow",  "rate"};
const QStringList kSources{"demo", "replay", "stdin", "kiss", "kiss-device", "agw", "aprs-is"};
// A service starts in a folder of the bus's choosing: no relative paths.
const QStringList kPathOptions{"replay", "record", "kiss-device"};

bool namesSource(const QStringList& given) {
    for (const QString& name : given) {
        if (kSources.contains(name))
            return true;
    }
    return false;
}

QStringList argumentsOf(const QString& program, const QList<HostConfigEntry>& entries,
                        qsizetype count, const QStringList& after) {
    QStringList arguments{program};
    for (qsizetype i = 0; i < count; ++i)
        arguments << entries[i].argument;
    return arguments + after;
}

} // namespace

bool readHostConfig(const QByteArray& text, const QString& home, QList<HostConfigEntry>* entries,
                    QString* error) {
    entries->clear();
    const QList<QByteArray> lines = text.split('\n');
    QStringList seen;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        auto fail = [&](const QString& why) {
            *error = QStringLiteral("%1: %2").arg(number).arg(why);
            return false;
        };
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        QString name = (equals < 0 ? line : line.left(equals)).trimmed();
        QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        if (name.startsWith(QLatin1String("--")))
            return fail(QStringLiteral("write the option without dashes: \"%1\"").arg(name.mid(2)));
        if (name.isEmpty())
            return fail(QStringLiteral("a value without an option name"));
        const HostOptionKind kind = hostOptionKind(name);
        if (kind == HostOptionKind::Unknown)
            return fail(QStringLiteral("unknown option \"%1\"").arg(name));
        if (name == QLatin1String("help") || name == QLatin1String("version") ||
            name == QLatin1String("replace") || name == QLatin1String("status"))
            return fail(QStringLiteral("\"%1\" belongs on the command line").arg(name));
        if (kind == HostOptionKind::Flag && equals >= 0)
            return fail(QStringLiteral("\"%1\" takes no value").arg(name));
        if (kind == HostOptionKind::Value && value.isEmpty())
            return fail(QStringLiteral("\"%1\" needs a value: %1 = ...").arg(name));
        if (kind == HostOptionKind::OptionalValue && equals >= 0 && value.isEmpty())
            return fail(QStringLiteral("\"%1\" needs a value after =").arg(name));
        if (kPathOptions.contains(name)) {
            if (value.startsWith(QLatin1String("~/")))
                value = home + value.mid(1);
            else if (!value.startsWith(u'/'))
                return fail(QStringLiteral("\"%1\" takes a full path, from / or ~/").arg(name));
        }
        if (seen.contains(name))
            return fail(QStringLiteral("\"%1\" is set twice").arg(name));
        seen << name;
        entries->append({number, name,
                         equals < 0 ? QStringLiteral("--") + name
                                    : QStringLiteral("--%1=%2").arg(name, value)});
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
    QStringList given;
    if (!givenHostOptions(arguments, &given, error))
        return false;
    if (given.contains(QLatin1String("help")) || given.contains(QLatin1String("version")))
        return parseHostOptions(arguments, options, error);
    QList<HostConfigEntry> entries;
    if (!readHostConfig(configText, home, &entries, error)) {
        *error = configPath + u':' + *error;
        return false;
    }
    const bool sourceOnCommandLine = namesSource(given);
    QList<HostConfigEntry> kept;
    for (const HostConfigEntry& e : entries) {
        if (given.contains(e.name) || (sourceOnCommandLine && kSourceOptions.contains(e.name)))
            continue;
        kept << e;
    }
    const QString program = arguments.value(0, QStringLiteral("packet-host"));
    QStringList commandLine = arguments.mid(1);
    const QStringList merged = argumentsOf(program, kept, kept.size(), commandLine);
    QStringList mergedGiven;
    givenHostOptions(merged, &mergedGiven, error);
    const bool useDefault =
        mergedGiven.contains(QLatin1String("service")) && !namesSource(mergedGiven);
    if (useDefault)
        commandLine << QStringLiteral("--kiss=") + QLatin1String(kServiceDefaultTnc);
    if (parseHostOptions(argumentsOf(program, kept, kept.size(), commandLine), options, error)) {
        if (serviceDefault)
            *serviceDefault = useDefault;
        return true;
    }
    // The file's line that brings the fault: the first one with which the
    // same complaint appears; none when the command line makes it alone.
    const QString complaint = *error;
    HostOptions scratch;
    QString again;
    for (qsizetype n = 0; n <= kept.size(); ++n) {
        if (n == 0) {
            if (!parseHostOptions(argumentsOf(program, kept, 0, commandLine), scratch, &again) &&
                again == complaint)
                return false;
            continue;
        }
        if (!parseHostOptions(argumentsOf(program, kept, n, commandLine), scratch, &again) &&
            again == complaint) {
            *error =
                QStringLiteral("%1:%2: %3").arg(configPath).arg(kept[n - 1].line).arg(complaint);
            return false;
        }
    }
    return false;
}

QString hostConfigPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/packet-host/packet-host.conf");
}

bool readHostConfigFile(const QString& path, QByteArray* text, QString* error) {
    text->clear();
    QFile file(path);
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
    if (text->size() > kMaxBytes) {
        *error = QStringLiteral("cannot read %1: longer than 1 MiB").arg(path);
        return false;
    }
    return true;
}

} // namespace packethost
