// The whole road from a radio channel: gen_packets turns packets into audio,
// the real Dire Wolf decodes it with no sound card and serves KISS on
// 127.0.0.1. KissTcpSource gives the monitor text of every packet, in order;
// so does packet-host --kiss to a link client, across a restart of the TNC.
// Runs in a private network namespace where one can be had.
#include "kiss/kisstcpsource.h"
#include "tests/host/kissnetns.h"
#include "tests/host/kisspackethost.h"

#include <memory>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace packethost::kiss;
using kisstest::waitFor;

namespace {

constexpr int kAudioRate = 44100;
constexpr qsizetype kWavHeader = 44;

struct Packet {
    QByteArray line;    // what gen_packets reads: TNC2 text, <0xNN> for any byte
    QByteArray monitor; // what the source must give
};

// gen_packets leaves the line end of its input in the info field; it comes
// out as the CR that ends the text. Its frames set both C bits (version 1
// style), so the control field has no command mark.
QList<Packet> packets() {
    const QByteArray longInfo = QByteArray(">") + QByteArray("0123456789").repeated(24);
    return {
        {"N0CALL-7>APRS,WIDE1-1:!4903.50N/07201.75W-Test 1",
         "fm N0CALL-7 to APRS via WIDE1-1 ctl UI pid F0\r!4903.50N/07201.75W-Test 1\r"},
        {"Q0XYZ-15>APDW16,D1-1*,D2-2*,RELAY*,D4-4,D5-5,D6-6,D7-7,D8-15:>eight digis",
         "fm Q0XYZ-15 to APDW16 via D1-1*,D2-2*,RELAY*,D4-4,D5-5,D6-6,D7-7,D8-15 ctl UI pid F0\r"
         ">eight digis\r"},
        {"N0CALL>APRS:>fend<0xc0>fesc<0xdb>nul<0x00>tfend<0xdc>hi<0xe9><0xff>",
         QByteArray("fm N0CALL to APRS ctl UI pid F0\r>fend\xc0"
                    "fesc\xdbnul") +
             '\0' + "tfend\xdchi\xe9\xff\r"},
        {"Q0XYZ-1>CQ:line one<0x0d>line two",
         "fm Q0XYZ-1 to CQ ctl UI pid F0\rline one\rline two\r"},
        {"N0CALL-7>APRS,WIDE2-2::Q0XYZ-1  :hello there{01",
         "fm N0CALL-7 to APRS via WIDE2-2 ctl UI pid F0\r:Q0XYZ-1  :hello there{01\r"},
        {"Q0XYZ>BEACON:" + longInfo, "fm Q0XYZ to BEACON ctl UI pid F0\r" + longInfo + '\r'},
        {"N0CALL-9>ID:", "fm N0CALL-9 to ID ctl UI pid F0\r\r"},
        {"Q0XYZ-1>CQ,N0CALL-2*:last one",
         "fm Q0XYZ-1 to CQ via N0CALL-2* ctl UI pid F0\rlast one\r"},
    };
}

quint16 freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::Any, 0))
        return 0;
    return probe.serverPort();
}

// One run of Dire Wolf: receive only, from standard input; KISS on the given
// port; no AGW port, no IGate, no beacons. It ends when its input does.
class DireWolf {
public:
    DireWolf(const QString& dir, quint16 port) : dir_(dir), port_(port) {
        process_.setWorkingDirectory(dir);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process_, &QProcess::readyRead, [this] { log_ += process_.readAll(); });
    }
    ~DireWolf() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Started and listening.
    bool start() {
        const QString config = dir_ + QStringLiteral("/direwolf.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("ADEVICE stdin null\nARATE 44100\nACHANNELS 1\nCHANNEL 0\nMYCALL N0CALL\n"
                   "MODEM 1200\nKISSPORT " +
                   QByteArray::number(port_) + "\nAGWPORT 0\n");
        file.close();
        process_.start("direwolf", {"-c", config, "-t", "0", "-q", "hd"});
        if (!process_.waitForStarted(10000))
            return false;
        const QByteArray ready =
            "Ready to accept KISS TCP client application 0 on port " + QByteArray::number(port_);
        return waitFor([&] { return log_.contains(ready); }, 20000);
    }
    // Dire Wolf sends a frame only to the clients attached when it decodes it.
    bool waitForClient() {
        return waitFor([&] { return log_.contains("Attached to KISS TCP client application 0"); },
                       20000);
    }
    void play(const QByteArray& samples) {
        process_.write(samples);
        process_.closeWriteChannel();
    }
    // Ended by itself, with exit code 0.
    bool finishedCleanly() {
        if (!waitFor([&] { return process_.state() == QProcess::NotRunning; }, 20000))
            return false;
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    const QByteArray& log() const { return log_; }

private:
    QString dir_;
    quint16 port_;
    QProcess process_;
    QByteArray log_;
};

} // namespace

class TestKissDireWolf : public QObject {
    Q_OBJECT
public:
    explicit TestKissDireWolf(QString network) : network_(std::move(network)) {}

private slots:
    void initTestCase();
    void monitorsEveryPacketInOrder();
    void packetHostBridgesToALinkClient();

private:
    QByteArray audio(const QList<Packet>& list);

    QString network_;
    QTemporaryDir dir_;
};

void TestKissDireWolf::initTestCase() {
    qInfo("running in %s", qPrintable(network_));
    QVERIFY2(!network_.contains("would not come up"), qPrintable(network_));
    QVERIFY(dir_.isValid());
    for (const char* tool : {"direwolf", "gen_packets"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing; scripts/setup.sh installs the "
                                           "direwolf package")
                                .arg(tool)));
}

// Raw 16-bit mono samples of every packet, one after another, then a second
// of silence so that the last frame is decoded before the input ends.
QByteArray TestKissDireWolf::audio(const QList<Packet>& list) {
    QByteArray samples;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString wav = dir_.filePath(QStringLiteral("p%1.wav").arg(i));
        QProcess gen;
        gen.setProcessChannelMode(QProcess::MergedChannels);
        gen.start("gen_packets", {"-r", QString::number(kAudioRate), "-o", wav, "-"});
        if (!gen.waitForStarted(10000))
            return {};
        gen.write(list[i].line + '\n');
        gen.closeWriteChannel();
        if (!gen.waitForFinished(10000) || gen.exitCode() != 0)
            return {};
        QFile file(wav);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        if (!bytes.startsWith("RIFF") || bytes.size() <= kWavHeader)
            return {};
        samples += bytes.mid(kWavHeader);
    }
    samples += QByteArray(kAudioRate * 2, '\0');
    return samples;
}

void TestKissDireWolf::monitorsEveryPacketInOrder() {
    const QList<Packet> list = packets();
    const QByteArray samples = audio(list);
    QVERIFY2(!samples.isEmpty(), "gen_packets made no audio");
    const quint16 port = freePort();
    QVERIFY(port != 0);

    DireWolf direwolf(dir_.path(), port);
    QVERIFY2(direwolf.start(), direwolf.log().constData());
    KissTcpSource source({QStringLiteral("127.0.0.1"), port});
    source.setRetryInterval(200);
    QSignalSpy updates(&source, &KissTcpSource::update);
    source.start();
    QVERIFY2(direwolf.waitForClient(), direwolf.log().constData());
    QVERIFY(source.isConnected());

    direwolf.play(samples);
    const bool all = waitFor([&] { return updates.size() >= list.size(); }, 60000);
    QVERIFY2(all, direwolf.log().constData());
    QVERIFY2(direwolf.finishedCleanly(), direwolf.log().constData());

    QCOMPARE(updates.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        QCOMPARE(updates.at(i).at(0).toByteArray(), list.at(i).monitor);
    QCOMPARE(source.framesSkipped(), 0u);
}

// packet-host --kiss serves every packet to a link client on txtDDE. The
// first Dire Wolf ends; packet-host keeps trying, and when a second one
// listens on the same port, traffic resumes without a restart.
void TestKissDireWolf::packetHostBridgesToALinkClient() {
    const QList<Packet> list = packets();
    const qsizetype half = list.size() / 2;
    const QByteArray firstAudio = audio(list.mid(0, half));
    const QByteArray secondAudio = audio(list.mid(half));
    QVERIFY2(!firstAudio.isEmpty() && !secondAudio.isEmpty(), "gen_packets made no audio");
    const quint16 port = freePort();
    QVERIFY(port != 0);

    auto first = std::make_unique<DireWolf>(dir_.path(), port);
    QVERIFY2(first->start(), first->log().constData());

    kisstest::PacketHost host;
    QString error;
    QVERIFY2(host.start({"--kiss", QStringLiteral("127.0.0.1:%1").arg(port)}, &error),
             qPrintable(error + '\n' + QString::fromLocal8Bit(host.log())));
    const QList<QByteArray>& received = host.received();

    QVERIFY2(first->waitForClient(), first->log().constData());
    first->play(firstAudio);
    QVERIFY2(waitFor([&] { return received.size() >= half; }, 60000), host.log().constData());
    QVERIFY2(first->finishedCleanly(), first->log().constData());
    QVERIFY2(waitFor([&] { return host.log().contains("KISS: lost the TNC at 127.0.0.1"); }, 20000),
             host.log().constData());
    first.reset();

    DireWolf second(dir_.path(), port);
    QVERIFY2(second.start(), second.log().constData());
    QVERIFY2(second.waitForClient(), (second.log() + host.log()).constData());
    second.play(secondAudio);
    QVERIFY2(waitFor([&] { return received.size() >= list.size(); }, 60000),
             host.log().constData());
    QVERIFY2(second.finishedCleanly(), second.log().constData());

    QCOMPARE(received.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        QCOMPARE(received.at(i), list.at(i).monitor);
    QVERIFY(host.running());
}

int main(int argc, char** argv) {
    const QString network = kisstest::enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    TestKissDireWolf test(network);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kissdirewolf.moc"
