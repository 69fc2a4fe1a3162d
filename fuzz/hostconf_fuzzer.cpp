// Any bytes as packet-host.conf. The reader either gives entries or names
// one line of the file that it refuses; the entries are the lines' options,
// in order, each host option once and a source's settings once for each
// source, written as the command line writes them, paths made
// full. The options merged from the file then either parse or fail with the
// file's name in front, the same way every time.
#include "fuzz/fuzzcheck.h"
#include "packethost/hostconfig.h"
#include "packethost/optiontable.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString home = QStringLiteral("/home/op");
    const qsizetype lines = text.count('\n') + 1;

    QList<packethost::HostConfigEntry> entries;
    QString error;
    if (packethost::readHostConfig(text, home, &entries, &error)) {
        // The host's options once; a source's settings once for each source.
        QStringList names, settings;
        int last = 0;
        for (const packethost::HostConfigEntry& e : entries) {
            FUZZ_CHECK(e.line > last && e.line <= lines);
            last = e.line;
            const auto role = e.option->role;
            if (role == packethost::HostOption::Role::Source)
                settings.clear();
            QStringList& seen = role == packethost::HostOption::Role::Host ? names : settings;
            FUZZ_CHECK(role == packethost::HostOption::Role::Source || !seen.contains(e.name));
            seen << e.name;
            FUZZ_CHECK(e.argument == QStringLiteral("--") + e.name ||
                       e.argument.startsWith(QStringLiteral("--") + e.name + u'='));
            FUZZ_CHECK(e.name != QLatin1String("help") && e.name != QLatin1String("version"));
            if (e.name == QLatin1String("replay") || e.name == QLatin1String("record") ||
                e.name == QLatin1String("kiss-device"))
                FUZZ_CHECK(e.argument.mid(e.name.size() + 3).startsWith(u'/'));
        }
    } else {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^([0-9]+): .")).match(error);
        FUZZ_CHECK(m.hasMatch());
        const qsizetype line = m.captured(1).toLongLong();
        FUZZ_CHECK(line >= 1 && line <= lines);
    }

    const QString path = QStringLiteral("/home/op/.config/packet-host/packet-host.conf");
    const QStringList arguments{QStringLiteral("packet-host")};
    packethost::HostOptions first, second;
    QString why, whyAgain;
    const bool ok = packethost::parseHostOptions(arguments, path, text, home, first, &why);
    FUZZ_CHECK(ok == packethost::parseHostOptions(arguments, path, text, home, second, &whyAgain));
    FUZZ_CHECK(why == whyAgain);
    if (!ok)
        FUZZ_CHECK(why.startsWith(path + u':'));
    return 0;
}
