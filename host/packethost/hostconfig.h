#pragma once
// packet-host.conf: the operator's standing options, one long option a line
// ("name = value", or "name" alone for a flag), with blank lines and lines
// that start with '#'. The command line wins: an option given there replaces
// the file's, and a source given there replaces the file's source with the
// options that go with it. --service with no source anywhere monitors
// Dire Wolf's KISS port on this machine.
#include "packethost/hostoptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace packethost {

// Where Dire Wolf's KISS port is when nothing says otherwise.
inline constexpr const char* kServiceDefaultTnc = "localhost:8001";

struct HostConfigEntry {
    int line = 0;
    QString name;
    QString argument; // as on the command line: "--name" or "--name=value"
    const HostOption* option = nullptr;
    QString value; // empty for a flag
};

// The file's options in their order. A path value starts with '/' or with
// "~/", which stands for home. Fails with "LINE: reason".
bool readHostConfig(const QByteArray& text, const QString& home, QList<HostConfigEntry>* entries,
                    QString* error);

// The options of the command line (the program name first) over those of
// the file (configPath names it in errors: "PATH:LINE: reason").
// serviceDefault tells that --service chose Dire Wolf's port itself.
bool parseHostOptions(const QStringList& arguments, const QString& configPath,
                      const QByteArray& configText, const QString& home, HostOptions& options,
                      QString* error, bool* serviceDefault = nullptr);

// $XDG_CONFIG_HOME/packet-host/packet-host.conf (~/.config when unset).
QString hostConfigPath();
// The file's text; a file that is not there is an empty one.
bool readHostConfigFile(const QString& path, QByteArray* text, QString* error);

} // namespace packethost
