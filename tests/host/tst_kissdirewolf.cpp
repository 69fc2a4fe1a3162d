// The whole road from a radio channel: gen_packets turns packets into audio,
// the real Dire Wolf decodes it with no sound card and serves KISS on
// 127.0.0.1. KissTcpSource gives the monitor text of every packet, in order;
// so does packet-host --kiss to a link client, across a restart of the TNC.
// Runs in a private network namespace where one can be had.
#include "kiss/kisstcpsource.h"
#include "tests/host/direwolf.h"
#include "tests/host/direwolfpackets.h"
#include "tests/host/kissnetns.h"
#include "tests/host/kisspackethost.h"

#include <memory>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace packethost;
using namespace packethost::kiss;
using kisstest::Packet;
using kisstest::packets;
using kisstest::waitFor;

namespace {

// Dire Wolf serving KISS on the given port, with no AGW port.
std::unique_ptr<kisstest::DireWolf> kissDireWolf(const QString& dir, quint16 port) {
    return std::make_unique<kisstest::DireWolf>(
        dir, "MYCALL N0CALL\nKISSPORT " + QByteArray::number(port) + "\nAGWPORT 0\n",
        "Ready to accept KISS TCP client application 0 on port " + QByteArray::number(port));
}

constexpr char kAttached[] = "Attached to KISS TCP client application 0";

} // namespace

class TstKissDireWolf : public QObject {
    Q_OBJECT
public:
    explicit TstKissDireWolf(QString network) : network_(std::move(network)) {}

private slots:
    void initTestCase();
    void monitorsEveryPacketInOrder();
    void packetHostBridgesToALinkClient();

private:
    QByteArray audio(const QList<Packet>& list);

    QString network_;
    QTemporaryDir dir_;
};

void TstKissDireWolf::initTestCase() {
    qInfo("running in %s", qPrintable(network_));
    const QString why = kisstest::direWolfUnavailable(network_);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(dir_.isValid());
}

QByteArray TstKissDireWolf::audio(const QList<Packet>& list) {
    QList<QByteArray> lines;
    for (const Packet& p : list)
        lines.append(p.line);
    return kisstest::packetAudio(dir_.path(), lines);
}

void TstKissDireWolf::monitorsEveryPacketInOrder() {
    const QList<Packet> list = packets();
    const QByteArray samples = audio(list);
    QVERIFY2(!samples.isEmpty(), "gen_packets made no audio");
    const quint16 port = kisstest::freePortBelow49152();
    QVERIFY(port != 0);

    auto dw = kissDireWolf(dir_.path(), port);
    kisstest::DireWolf& direwolf = *dw;
    QVERIFY2(direwolf.start(), direwolf.log().constData());
    KissTcpSource source({QStringLiteral("127.0.0.1"), port});
    source.setRetryInterval(200);
    QSignalSpy updates(&source, &KissTcpSource::update);
    source.start();
    QVERIFY2(direwolf.waitForLog(kAttached), direwolf.log().constData());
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
void TstKissDireWolf::packetHostBridgesToALinkClient() {
    const QList<Packet> list = packets();
    const qsizetype half = list.size() / 2;
    const QByteArray firstAudio = audio(list.mid(0, half));
    const QByteArray secondAudio = audio(list.mid(half));
    QVERIFY2(!firstAudio.isEmpty() && !secondAudio.isEmpty(), "gen_packets made no audio");
    const quint16 port = kisstest::freePortBelow49152();
    QVERIFY(port != 0);

    auto first = kissDireWolf(dir_.path(), port);
    QVERIFY2(first->start(), first->log().constData());

    kisstest::PacketHost host;
    QString error;
    QVERIFY2(host.start({"--kiss", QStringLiteral("127.0.0.1:%1").arg(port)}, &error),
             qPrintable(error + '\n' + QString::fromLocal8Bit(host.log())));
    const QList<QByteArray>& received = host.received();

    QVERIFY2(first->waitForLog(kAttached), first->log().constData());
    first->play(firstAudio);
    QVERIFY2(waitFor([&] { return received.size() >= half; }, 60000), host.log().constData());
    QVERIFY2(first->finishedCleanly(), first->log().constData());
    QVERIFY2(waitFor([&] { return host.log().contains("KISS: lost the TNC at 127.0.0.1"); }, 20000),
             host.log().constData());
    first.reset();

    auto secondWolf = kissDireWolf(dir_.path(), port);
    kisstest::DireWolf& second = *secondWolf;
    QVERIFY2(second.start(), second.log().constData());
    QVERIFY2(second.waitForLog(kAttached), (second.log() + host.log()).constData());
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
    TstKissDireWolf test(network);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kissdirewolf.moc"
