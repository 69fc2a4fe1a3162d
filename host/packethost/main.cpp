// packet-host: serves monitor text over our DDE layer, from demo traffic, a
// replayed log, standard input or a real channel; optionally records it.
#include "packethost/busgone.h"
#include "packethost/hostconfig.h"
#include "packethost/hostoptions.h"
#include "packethost/hoststatus.h"
#include "packethost/monitorserver.h"
#include "packethost/monitorsource.h"
#include "platform/files/programdir.h"
#include "packethost/recorder.h"
#include "packethost/stopsignals.h"
#include "packethost/timestamp.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <csignal>

namespace {

void say(const QString& line) {
    QTextStream(stderr) << "packet-host: " << line << Qt::endl;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("packet-host"));

    packethost::HostOptions options;
    QString error;
    // The operator's standing options, under those of the command line.
    const QString configPath = packethost::hostConfigPath();
    QByteArray configText;
    bool serviceDefault = false;
    if (!packethost::readHostConfigFile(configPath, &configText, &error) ||
        !packethost::parseHostOptions(app.arguments(), configPath, configText, QDir::homePath(),
                                      options, &error, &serviceDefault)) {
        say(error + QStringLiteral(" (see --help)"));
        return 2;
    }
    if (options.help) {
        QTextStream(stdout) << packethost::hostHelpText();
        return 0;
    }
    if (options.version) {
        QTextStream(stdout) << "packet-host " SKIMBREL_VERSION "\n";
        return 0;
    }
    if (options.status) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return packethost::printHostStatus(out, err);
    }

    // Installed for the whole system, the host keeps its packet.ini in the
    // operator's own station, where Skimbrel reads it.
    platform::prepareProgramDirectory();
    if (platform::provideShippedFile(QStringLiteral("packet.ini")))
        say(QStringLiteral("put the sample packet.ini in ") + platform::programDirectory());
    // A recording into a FIFO whose reader has gone fails a write, not the host.
    std::signal(SIGPIPE, SIG_IGN);
    packethost::Recorder recorder;
    QObject::connect(&recorder, &packethost::Recorder::status, &app, say);
    if (!options.recordFile.isEmpty() && !recorder.open(options.recordFile, &error)) {
        say(error);
        return 2;
    }

    if (serviceDefault)
        say(QStringLiteral("no source is named in %1: monitoring Dire Wolf's KISS port on %2 "
                           "(name another source there, see packet-host(1))")
                .arg(configPath, QLatin1String(packethost::kServiceDefaultTnc)));
    packethost::MonitorSource* source = packethost::buildSource(options, &app, &error);
    if (!source) {
        say(error);
        return 2;
    }
    packethost::MonitorServer server;
    server.setStatus(source->statusLine());
    server.setSourceReport([source] { return packethost::sourceReport(*source); });
    QObject::connect(source, &packethost::MonitorSource::stateChanged, &server,
                     [&server, source] { server.setStatus(source->statusLine()); });
    if (!server.start(options.replace, &error)) {
        say(QStringLiteral("cannot serve Packet|TolvDDE: ") + error);
        return 1;
    }
    say(QStringLiteral("serving Packet|TolvDDE as %1").arg(server.busName()));
    // A host outlives no session: started by the bus, nothing else ends it.
    packethost::BusGone busGone(QDBusConnection::sessionBus());
    QObject::connect(&busGone, &packethost::BusGone::gone, &app, [] {
        say(QStringLiteral("the session bus has gone"));
        QCoreApplication::exit(1);
    });

    // Everything published is handed to the bus before the program leaves it.
    auto finish = [&server] {
        server.flush();
        QCoreApplication::exit(0);
    };
    qint64 sent = 0;
    bool done = false;
    QObject::connect(source, &packethost::MonitorSource::update, &app, [&](QByteArray text) {
        if (done)
            return;
        if (options.timeStamps != packethost::TimeStamps::None)
            text = packethost::stampHeader(text, packethost::receivedNow(options.timeStamps));
        server.publish(text);
        if (!options.recordFile.isEmpty())
            recorder.append(text);
        if (options.count > 0 && ++sent >= options.count) {
            done = true;
            finish();
        }
    });
    QObject::connect(source, &packethost::MonitorSource::finished, &app, [&] {
        if (done)
            return;
        done = true;
        say(QStringLiteral("the source has ended"));
        finish();
    });
    // TERM, INT, HUP: the record being written is whole by now; the bus
    // gets a bounded moment for what is queued, the recording is closed.
    packethost::StopSignals stopSignals;
    QObject::connect(&stopSignals, &packethost::StopSignals::received, &app, [&](int signal) {
        if (done)
            return;
        done = true;
        say(QStringLiteral("stopping on ") + packethost::StopSignals::nameOf(signal));
        server.flush(1000);
        recorder.close();
        QCoreApplication::exit(0);
    });
    // Another host took the name (--replace): this one has nothing more to
    // do, and ends as one that was stopped, so that no service manager
    // brings it back.
    QObject::connect(&server, &packethost::MonitorServer::replaced, &app, [&] {
        if (done)
            return;
        done = true;
        say(QStringLiteral("another host has taken %1 (--replace); ending").arg(server.busName()));
        server.flush(1000);
        recorder.close();
        QCoreApplication::exit(0);
    });
    QObject::connect(source, &packethost::MonitorSource::status, &app, say);
    QObject::connect(&server, &packethost::MonitorServer::status, &app, say);

    if (options.waitForClient) {
        QObject::connect(&server, &packethost::MonitorServer::clientAdvised, source,
                         &packethost::MonitorSource::start, Qt::SingleShotConnection);
    } else {
        source->start();
    }
    return app.exec();
}
