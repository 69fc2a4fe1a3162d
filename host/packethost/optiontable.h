#pragma once
// packet-host's options, one row each: its name and argument, its help, and
// what it is: a source, a setting that goes with some sources, or one of
// the host's own. The command line, packet-host.conf and --help all read
// this table; a new option is one more row.
#include "packethost/hostoptions.h"

#include <QList>
#include <QString>

namespace packethost {

// Sources as a set, one bit per SourceOptions::Source.
using SourceSet = unsigned;
constexpr SourceSet sourceBit(SourceOptions::Source source) {
    return 1u << unsigned(source);
}

struct HostOption {
    enum class Role {
        Host,    // the host's own, wherever it is given
        Source,  // names a source; its value is the source's address
        Setting, // belongs to a source (goesWith), as --login to --aprs-is
    };
    QString name; // long, without dashes
    QString shortName;
    QString valueName; // empty for a flag
    QString description;
    Role role = Role::Host;
    SourceOptions::Source source = SourceOptions::Source::Demo; // Role::Source
    SourceSet goesWith = 0;                                     // Role::Setting
    bool optionalValue = false;   // the value may be left out (--timestamps)
    bool path = false;            // packet-host.conf wants a full path
    bool commandLineOnly = false; // --help, --version, --replace, --status
    QString misplaced;            // the complaint when no source it goes with is given
    // Takes the value into the host's options or the source's. Fails with a reason.
    bool (*read)(const QString& value, HostOptions& host, SourceOptions& source,
                 QString* error) = nullptr;
};

const QList<HostOption>& hostOptionTable();
// The row of a long name (or the short one with shortNames); nullptr for none.
const HostOption* findHostOption(const QString& name, bool shortNames = false);
// "--loop goes with --replay", "--rate goes with --demo or --replay".
QString misplacedText(const HostOption& option);

} // namespace packethost
