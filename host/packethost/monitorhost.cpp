#include "packethost/monitorhost.h"

#include "common/monitorsource.h"
#include "packethost/busgone.h"
#include "packethost/hostconfig.h"
#include "packethost/hoststatus.h"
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
    if (!buildSources(&error)) {
        say(error);
        return 2;
    }
    server_.setStatus(statusLine());
    server_.setSourceReport([this] { return report(); });
    for (const Running& running : std::as_const(sources_))
        connect(running.source, &MonitorSource::stateChanged, this,
                [this] { server_.setStatus(statusLine()); });
    if (!server_.start(options_.replace, &error)) {
        say(QStringLiteral("cannot serve %1: %2").arg(platform::dde::hostLinkTopic(), error));
        return 1;
    }
    // A host outlives no session: started by the bus, nothing else ends it.
    // Watched before the host says it serves: whoever waits for that line
    // may end the bus at once.
    busGone_ = std::make_unique<BusGone>(QDBusConnection::sessionBus());
    say(QStringLiteral("serving %1 as %2").arg(platform::dde::hostLinkTopic(), server_.busName()));
    connect(busGone_.get(), &BusGone::gone, this, [] {
        say(QStringLiteral("the session bus has gone"));
        QCoreApplication::exit(1);
    });
    // TERM, INT, HUP: the record being written is whole by now.
    stopSignals_ = std::make_unique<StopSignals>();
    connect(stopSignals_.get(), &StopSignals::received, this, &MonitorHost::stopOn);
    connect(&server_, &MonitorServer::replaced, this, &MonitorHost::replaced);
    connect(&server_, &MonitorServer::status, this, say);
    for (Running& running : sources_)
        connectSource(running);
    return 0;
}

char MonitorHost::portCharacter(int port) {
    // 1 to 9, then A to Z: one character for each port up to 35.
    const int n = port + 1;
    return n < 1 ? '1' : n <= 9 ? char('0' + n) : n <= 35 ? char('A' + n - 10) : '?';
}

// One source: its own line. Several: up while any is up, and each told.
QString MonitorHost::statusLine() const {
    if (sources_.size() == 1)
        return sources_.first().source->statusLine();
    qsizetype up = 0;
    SourceState best = SourceState::Ended;
    QStringList each;
    for (const Running& r : sources_) {
        const SourceState state = r.source->state();
        up += state == SourceState::Up;
        // The word of the whole: up, else connecting, else lost, else ended.
        if (state == SourceState::Up ||
            (state == SourceState::Connecting && best != SourceState::Up) ||
            (state == SourceState::Lost && best == SourceState::Ended))
            best = state;
        each << QStringLiteral("source %1, %2")
                    .arg(&r - sources_.data() + 1)
                    .arg(r.source->statusLine());
    }
    return QStringLiteral("%1 %2 of %3 sources up; %4")
        .arg(QLatin1String(stateWord(best)))
        .arg(up)
        .arg(sources_.size())
        .arg(each.join(QStringLiteral("; ")));
}

QStringList MonitorHost::report() const {
    QStringList lines;
    for (const Running& r : sources_)
        lines << sourceReport(*r.source);
    return lines;
}

bool MonitorHost::buildSources(QString* error) {
    const QList<SourceOptions> all = options_.sources();
    for (qsizetype n = 0; n < all.size(); ++n) {
        Running running;
        running.source = buildSource(all[n], this, error);
        if (!running.source)
            return false;
        if (all.size() > 1) {
            running.label = QStringLiteral("source %1, %2").arg(n + 1).arg(sourceText(all[n]));
            running.portChar = char('1' + n);
        }
        sources_.append(running);
    }
    return true;
}

void MonitorHost::connectSource(Running& running) {
    MonitorSource* source = running.source;
    const qsizetype n = &running - sources_.data();
    connect(source, &MonitorSource::update, this,
            [this, n](const QByteArray& text) { publish(sources_[n], text); });
    connect(source, &MonitorSource::finished, this, [this, n] { sourceEnded(sources_[n]); });
    // A source that can wait does, while no client has room for more.
    connect(&server_, &MonitorServer::holdChanged, source,
            [source](bool hold) { hold ? source->pause() : source->resume(); });
    connect(source, &MonitorSource::status, this, [label = running.label](const QString& line) {
        say(label.isEmpty() ? line : label + QStringLiteral(": ") + line);
    });
    if (options_.waitForClient)
        connect(&server_, &MonitorServer::clientAdvised, source, &MonitorSource::start,
                Qt::SingleShotConnection);
    else
        source->start();
}

void MonitorHost::publish(const Running& from, QByteArray text) {
    if (ending_)
        return;
    const char portChar = from.portChar ? from.portChar : portCharacter(from.source->updatePort());
    if (options_.timeStamps != TimeStamps::None)
        text = stampHeader(text, receivedNow(options_.timeStamps));
    server_.publish(text, portChar);
    if (!options_.recordFile.isEmpty())
        recorder_.append(text);
    if (options_.count > 0 && ++sent_ >= options_.count) {
        ending_ = true;
        finish();
    }
}

// A source that ends leaves the others running; the last one ends the host.
void MonitorHost::sourceEnded(Running& running) {
    if (ending_ || running.ended)
        return;
    running.ended = true;
    const bool last =
        std::all_of(sources_.cbegin(), sources_.cend(), [](const Running& r) { return r.ended; });
    if (!running.label.isEmpty())
        say(running.label + (last ? QStringLiteral(": the source has ended; it was the last")
                                  : QStringLiteral(": the source has ended; the others go on")));
    else
        say(QStringLiteral("the source has ended"));
    if (!last)
        return;
    ending_ = true;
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

// Another host took the name (--replace): this one has nothing more to do,
// and ends as one that was stopped, so that no service manager brings it
// back.
void MonitorHost::replaced() {
    if (stopped_)
        return;
    stopped_ = ending_ = true;
    say(QStringLiteral("another host has taken %1 (--replace); ending").arg(server_.busName()));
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
    if (options.status) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return printHostStatus(out, err);
    }
    MonitorHost host(options);
    if (const int code = host.start(configPath, serviceDefault))
        return code;
    return QCoreApplication::exec();
}

} // namespace packethost
