/*
 * Makes audio with gen_packets and feeds it to a direwolf process through standard input. A test
 * first asks whether the tools can run, then calls start(), which writes the configuration and
 * waits for the ready text, then play(), and last finishedCleanly(). What the process prints
 * collects in log_, and the waits look there.
 */
#include "tests/host/direwolf.h"

#include "tests/host/kisspackethost.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>

namespace kisstest {

QString direWolfUnavailable(const QString& network) {
    // Matches the wording that enterPrivateNetwork() returns for a dead loopback, so the two texts
    // must change together. The machine's own network is no obstacle.
    if (network.contains(QLatin1String("would not come up")))
        return network;
    for (const char* tool : {"direwolf", "gen_packets"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("%1 is missing; scripts/setup.sh installs the direwolf package")
                .arg(QString::fromLatin1(tool));
    return {};
}

namespace {
constexpr int kAudioRate = 44100;
constexpr qsizetype kWavHeader = 44;
} // namespace

quint16 freePortBelow49152() {
    for (int i = 0; i < 200; ++i) {
        // Gives 20000 to 48999, as the upper bound is exclusive. The probe closes on return, so
        // the port was free a moment ago but is not reserved.
        const auto port = quint16(20000 + QRandomGenerator::global()->bounded(29000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    return 0;
}

QByteArray packetAudio(const QString& dir, const QList<QByteArray>& lines) {
    QByteArray samples;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString wav = dir + QStringLiteral("/p%1.wav").arg(i);
        QProcess gen;
        gen.setProcessChannelMode(QProcess::MergedChannels);
        gen.start("gen_packets", {"-r", QString::number(kAudioRate), "-o", wav, "-"});
        if (!gen.waitForStarted(10000))
            return {};
        gen.write(lines[i] + '\n');
        // Ends the program's input; without it the wait below could run into its timeout.
        gen.closeWriteChannel();
        if (!gen.waitForFinished(10000) || gen.exitCode() != 0)
            return {};
        QFile file(wav);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        if (!bytes.startsWith("RIFF") || bytes.size() <= kWavHeader)
            return {};
        // Dropping each file's header lets the samples join into one raw stream.
        samples += bytes.mid(kWavHeader);
    }
    // Two bytes a sample, so 88200 zero bytes last one second.
    samples += QByteArray(kAudioRate * 2, '\0');
    return samples;
}

DireWolf::DireWolf(const QString& dir, QByteArray config, QByteArray ready)
    : dir_(dir), config_(std::move(config)), ready_(std::move(ready)) {
    process_.setWorkingDirectory(dir);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyRead, [this] { log_ += process_.readAll(); });
}

DireWolf::~DireWolf() {
    if (process_.state() != QProcess::NotRunning) {
        // Ends a process that a failed test left running, and waits for it before the members go
        // away.
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool DireWolf::start() {
    const QString config = dir_ + QStringLiteral("/direwolf.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The fixed lines come first and must agree with packetAudio(): 44100 Hz, one channel.
    file.write("ADEVICE stdin null\nARATE 44100\nACHANNELS 1\nCHANNEL 0\nMODEM 1200\n" + config_);
    file.close();
    process_.start("direwolf", {"-c", config, "-t", "0", "-q", "hd"});
    if (!process_.waitForStarted(10000))
        return false;
    return waitForLog(ready_);
}

bool DireWolf::waitForLog(const QByteArray& text, int ms) {
    // The log is never cleared, so text that arrived before the call counts too.
    return waitFor([&] { return log_.contains(text); }, ms);
}

void DireWolf::play(const QByteArray& samples) {
    process_.write(samples);
    // Closing the input is what lets the program finish, so a run can be played to once.
    process_.closeWriteChannel();
}

bool DireWolf::finishedCleanly() {
    if (!waitFor([&] { return process_.state() == QProcess::NotRunning; }, 20000))
        return false;
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

} // namespace kisstest
