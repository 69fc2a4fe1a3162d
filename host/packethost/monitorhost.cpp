#include "packethost/monitorhost.h"

#include "common/monitorsource.h"
#include "packethost/busgone.h"
#include "packethost/hostconfig.h"
#include "packethost/stopsignals.h"
#include "packethost/timestamp.h"
#include "platform/dde/ddewire.h"
#include "platform/files/programdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <csignal>

namespace packethost {
namespace {

void say(const QString& line) {
    QTextStream(stderr) << "packet-host: " << line << Qt::endl;
}

} // namespace

MonitorHost::MonitorHost(HostOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

MonitorHost::~MonitorHost() = default;

int MonitorHost::start(const QString& configPath, bool serviceDefault) {
    // Installed for the whole system, the host keeps its packet.ini in the
    // operator's own station, where Skimbrel reads it.
    platform::prepareProgramDirectory();
    if (platform::provideShippedFile(QStringLiteral("packet.ini")))
        say(QStringLiteral("put the sample packet.ini in ") + platform::programDirectory());
    // A recording into a FIFO whose reader has gone fails a write, not the host.
    std::signal(SIGPIPE, SIG_IGN);
    connect(&recorder_, &Recorder::status, this, say);
    QString error;
    if (!options_.recordFile.isEmpty() && !recorder_.open(options_.recordFile, &error)) {
        say(error);
        return 2;
    }
    if (serviceDefault)
        say(QStringLiteral("no source is named in %1: monitoring Dire Wolf's KISS port on %2 "
                           "(name another source there, see packet-host(1))")
                .arg(configPath, QLatin1String(kServiceDefaultTnc)));
    source_ = buildSource(options_, this, &error);
    if (!source_) {
        say(error);
        return 2;
    }
    if (!server_.start(&error)) {
        say(QStringLiteral("cannot serve %1: %2").arg(platform::dde::hostLinkTopic(), error));
        return 1;
    }
    say(QStringLiteral("serving %1 as %2").arg(platform::dde::hostLinkTopic(), server_.busName()));
    // A host outlives no session: started by the bus, nothing else ends it.
    busGone_ = std::make_unique<BusGone>(QDBusConnection::sessionBus());
    connect(busGone_.get(), &BusGone::gone, this, [] {
        say(QStringLiteral("the session bus has gone"));
        QCoreApplication::exit(1);
    });
    // A source that can wait does, while no client has room for more.
    connect(&server_, &MonitorServer::holdChanged, source_,
            [this](bool hold) { hold ? source_->pause() : source_->resume(); });
    connect(source_, &MonitorSource::update, this, &MonitorHost::publish);
    connect(source_, &MonitorSource::finished, this, &MonitorHost::sourceEnded);
    // TERM, INT, HUP: the record being written is whole by now.
    stopSignals_ = std::make_unique<StopSignals>();
    connect(stopSignals_.get(), &StopSignals::received, this, &MonitorHost::stopOn);
    connect(source_, &MonitorSource::status, this, say);
    connect(&server_, &MonitorServer::status, this, say);
    if (options_.waitForClient)
        connect(&server_, &MonitorServer::clientAdvised, source_, &MonitorSource::start,
                Qt::SingleShotConnection);
    else
        source_->start();
    return 0;
}

void MonitorHost::publish(QByteArray text) {
    if (ending_)
        return;
    if (options_.timeStamps != TimeStamps::None)
        text = stampHeader(text, receivedNow(options_.timeStamps));
    server_.publish(text);
    if (!options_.recordFile.isEmpty())
        recorder_.append(text);
    if (options_.count > 0 && ++sent_ >= options_.count) {
        ending_ = true;
        finish();
    }
}

void MonitorHost::sourceEnded() {
    if (ending_)
        return;
    ending_ = true;
    say(QStringLiteral("the source has ended"));
    finish();
}

// The bus gets a bounded moment for what is queued, the recording is closed.
// Also while the end waits for slow clients.
void MonitorHost::stopOn(int signal) {
    if (stopped_)
        return;
    stopped_ = ending_ = true;
    say(QStringLiteral("stopping on ") + StopSignals::nameOf(signal));
    server_.tellLosses();
    server_.flush(1000);
    recorder_.close();
    QCoreApplication::exit(0);
}

void MonitorHost::finish() {
    // Clients that are merely behind get a few seconds to take what is on
    // its way.
    constexpr int kEndWaitMs = 5000;
    server_.finish(kEndWaitMs, [this] {
        server_.flush();
        QCoreApplication::exit(0);
    });
}

int runPacketHost(const QStringList& arguments) {
    HostOptions options;
    QString error;
    // The operator's standing options, under those of the command line.
    const QString configPath = hostConfigPath();
    QByteArray configText;
    bool serviceDefault = false;
    if (!readHostConfigFile(configPath, &configText, &error) ||
        !parseHostOptions(arguments, configPath, configText, QDir::homePath(), options, &error,
                          &serviceDefault)) {
        say(error + QStringLiteral(" (see --help)"));
        return 2;
    }
    if (options.help) {
        QTextStream(stdout) << hostHelpText();
        return 0;
    }
    if (options.version) {
        QTextStream(stdout) << "packet-host " SKIMBREL_VERSION "\n";
        return 0;
    }
    MonitorHost host(options);
    if (const int code = host.start(configPath, serviceDefault))
        return code;
    return QCoreApplication::exec();
}

} // namespace packethost
