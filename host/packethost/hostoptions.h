#pragma once
// packet-host's command line, and the source that it asks for. A new source
// is one more option and one more branch in buildSource().
#include "packethost/logreader.h"
#include "packethost/timestamp.h"

#include <QString>
#include <QStringList>

class QObject;

namespace packethost {

class MonitorSource;

struct HostOptions {
    enum class Source { Demo, Replay, Stdin, Kiss, KissDevice, Agw, AprsIs };
    Source source = Source::Demo;
    QString replayFile;
    QString kissTnc;    // HOST:PORT of a KISS-over-TCP TNC
    QString kissDevice; // tty or pty of a serial KISS TNC
    QString agwTnc;     // HOST:PORT of an AGW TNC
    int agwPort = 0;    // the one AGW radio port to monitor, as its port list numbers it; 0 all
    QString aprsIsServer; // HOST:PORT of an APRS-IS server
    QByteArray login;     // the callsign to log in with, receive only
    QByteArray filter;    // the server-side filter, as the operator gives it
    bool loop = false;
    bool follow = false;
    QString recordFile; // --record: every update appended to this recording
    TimeStamps timeStamps = TimeStamps::None;
    double rate = -1; // updates per second; 0 as fast as possible; below 0 the default
    qint64 count = 0; // stop after this many updates; 0 never
    bool waitForClient = false;
    quint32 seed = 0; // demo traffic; 0 picks one
    bool help = false;
    bool version = false;
    bool service = false;     // --service: started by the bus or systemd
    bool replace = false;     // --replace: take the bus name from a running host
    bool status = false;      // --status: ask the running host, then exit
    bool sourceGiven = false; // a source option was given, --demo included

    LogReader::Mode replayMode() const {
        return follow ? LogReader::Mode::Follow
               : loop ? LogReader::Mode::Loop
                      : LogReader::Mode::Once;
    }
};

// Parses the arguments (the program name first). Fails with a reason.
bool parseHostOptions(const QStringList& arguments, HostOptions& options, QString* error);
QString hostHelpText();

// What a long option name (without dashes) takes; Unknown for no option.
enum class HostOptionKind { Unknown, Flag, Value, OptionalValue };
HostOptionKind hostOptionKind(const QString& name);
// The long names of the options that the arguments set. Fails with the
// parser's reason (an unknown option, a missing value).
bool givenHostOptions(const QStringList& arguments, QStringList* given, QString* error);

// The source the options ask for, or nullptr with a reason.
MonitorSource* buildSource(const HostOptions& options, QObject* parent, QString* error);

} // namespace packethost
