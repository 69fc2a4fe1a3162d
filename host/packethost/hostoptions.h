#pragma once
// What packet-host is asked to do: its sources, each with the options that
// go with it, and the host's own options. They are read from the command
// line here, and from packet-host.conf under it (hostconfig.h), both
// through the one table of options (optiontable.h).
#include "common/hostport.h"
#include "packethost/logreader.h"
#include "packethost/timestamp.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QObject;

namespace packethost {

class MonitorSource;
struct HostOption;

// One source and the options that belong to it.
struct SourceOptions {
    enum class Source { Demo, Replay, Stdin, Kiss, KissDevice, Agw, AprsIs };
    Source source = Source::Demo;
    QString replayFile;
    QString kissTnc;      // HOST:PORT of a KISS-over-TCP TNC
    QString kissDevice;   // tty or pty of a serial KISS TNC
    int kissPort = -1;    // the one KISS TNC port to monitor, 0 to 15; -1 all
    QString agwTnc;       // HOST:PORT of an AGW TNC
    int agwPort = 0;      // the one AGW radio port to monitor, as its port list numbers it; 0 all
    QString aprsIsServer; // HOST:PORT of an APRS-IS server
    std::optional<HostPort> peer; // the HOST:PORT above, taken apart once
    QByteArray login;             // the callsign to log in with, receive only
    QByteArray filter;            // the server-side filter, as the operator gives it
    bool loop = false;
    bool follow = false;
    double rate = -1; // updates per second; 0 as fast as possible; below 0 the default
    quint32 seed = 0; // demo traffic; 0 picks one

    LogReader::Mode replayMode() const {
        return follow ? LogReader::Mode::Follow
               : loop ? LogReader::Mode::Loop
                      : LogReader::Mode::Once;
    }
};

// The host's options. The first source and its options are those of the
// base; any more sources follow in the order given.
struct HostOptions : SourceOptions {
    QList<SourceOptions> moreSources;
    QString recordFile; // --record: every update appended to this recording
    TimeStamps timeStamps = TimeStamps::None;
    qint64 count = 0; // stop after this many updates; 0 never
    bool waitForClient = false;
    bool help = false;
    bool version = false;
    bool service = false;     // --service: started by the bus or systemd
    bool replace = false;     // --replace: take the bus name from a running host
    bool status = false;      // --status: ask the running host, then exit
    bool sourceGiven = false; // a source option was given, --demo included

    // Every source, in the order given.
    QList<SourceOptions> sources() const { return QList<SourceOptions>{*this} + moreSources; }
};

// The most sources at once: each has its port character, 1 to 9.
inline constexpr qsizetype kMaxSources = 9;

// One option as given: on the command line (line 0) or on a line of
// packet-host.conf.
struct GivenOption {
    const HostOption* option = nullptr;
    QString value; // empty for a flag
    int line = 0;
};

// The options of the command line in their order (the program name first).
// Fails with the parser's reason (an unknown option, a missing value, a
// stray argument).
bool readCommandLine(const QStringList& arguments, QList<GivenOption>* given, QString* error);

// Why the given options do not go together, and the options (by index)
// that bring the fault together.
struct OptionFault {
    QString why;
    QList<qsizetype> given;
};

// The options as given, in their order, into options.
bool applyOptions(const QList<GivenOption>& given, HostOptions& options, OptionFault* fault);

// Parses the arguments (the program name first). Fails with a reason.
bool parseHostOptions(const QStringList& arguments, HostOptions& options, QString* error);
QString hostHelpText();
// "--kiss 127.0.0.1:8001", "--demo": the source as it was given.
QString sourceText(const SourceOptions& source);

// The source the options ask for, or nullptr with a reason.
MonitorSource* buildSource(const SourceOptions& options, QObject* parent, QString* error);

} // namespace packethost
