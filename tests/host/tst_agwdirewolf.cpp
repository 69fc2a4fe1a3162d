// The AGW road from a radio channel: the real Dire Wolf decodes audio from
// gen_packets and serves its AGW port on 127.0.0.1. AgwSource gives the
// monitor text of every packet, in order and exactly as the KISS bridge
// does, on every port or on the one asked for; packet-host --agw gives it
// to a link client, across a restart of the TNC. Runs in a private network
// namespace where one can be had.
#include "agw/agwsource.h"
#include "tests/host/direwolf.h"
#include "tests/host/direwolfpackets.h"
#include "tests/host/kissnetns.h"
#include "tests/host/kisspackethost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace packethost;
using kisstest::Packet;
using kisstest::packets;
using kisstest::waitFor;

namespace {

// Dire Wolf serving AGW on the given port, with no KISS port.
std::unique_ptr<kisstest::DireWolf> agwDireWolf(const QString& dir, quint16 port) {
    return std::make_unique<kisstest::DireWolf>(
        dir, "MYCALL N0CALL\nKISSPORT 0\nAGWPORT " + QByteArray::number(port) + "\n",
        "Ready to accept AGW client application 0 on port " + QByteArray::number(port));
}

QList<QByteArray> lines(const QList<Packet>& list) {
    QList<QByteArray> out;
    for (const Packet& p : list)
        out.append(p.line);
    return out;
}

QList<QByteArray> texts(const QSignalSpy& spy) {
    QList<QByteArray> out;
    for (const QList<QVariant>& args : spy)
        out.append(args.at(0).toByteArray());
    return out;
}

} // namespace

class TstAgwDireWolf : public QObject {
    Q_OBJECT
public:
    explicit TstAgwDireWolf(QString network) : network_(std::move(network)) {}

private slots:
    void initTestCase() {
        qInfo("running in %s", qPrintable(network_));
        const QString why = kisstest::direWolfUnavailable(network_);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(dir_.isValid());
    }

    // Three clients at once: every port, port 1 (Dire Wolf's channel 0) and
    // port 2 (not in use). The first two get every packet; the third none.
    void monitorsEveryPacketInOrder() {
        const QList<Packet> list = packets();
        const QByteArray samples = kisstest::packetAudio(dir_.path(), lines(list));
        QVERIFY2(!samples.isEmpty(), "gen_packets made no audio");
        const quint16 port = kisstest::freePortBelow49152();
        QVERIFY(port != 0);
        auto direwolf = agwDireWolf(dir_.path(), port);
        QVERIFY2(direwolf->start(), direwolf->log().constData());

        const HostPort tnc{QStringLiteral("127.0.0.1"), port};
        agw::AgwSource all(tnc, std::nullopt), one(tnc, 1), two(tnc, 2);
        QSignalSpy allUpdates(&all, &MonitorSource::update);
        QSignalSpy oneUpdates(&one, &MonitorSource::update);
        QSignalSpy twoUpdates(&two, &MonitorSource::update);
        QSignalSpy twoStatus(&two, &MonitorSource::status);
        for (agw::AgwSource* s : {&all, &one, &two})
            s->start();
        QVERIFY2(
            waitFor([&] { return all.hasPortList() && one.hasPortList() && two.hasPortList(); },
                    20000),
            direwolf->log().constData());

        direwolf->play(samples);
        QVERIFY2(waitFor(
                     [&] {
                         return allUpdates.size() >= list.size() &&
                                oneUpdates.size() >= list.size();
                     },
                     60000),
                 direwolf->log().constData());
        QVERIFY2(direwolf->finishedCleanly(), direwolf->log().constData());

        QList<QByteArray> expected;
        for (const Packet& p : list)
            expected.append(p.monitor);
        QCOMPARE(texts(allUpdates), expected);
        QCOMPARE(texts(oneUpdates), expected);
        QCOMPARE(twoUpdates.size(), 0);
        QCOMPARE(all.framesSkipped(), 0u);
        // Dire Wolf lists six ports, of which only the first is a channel.
        bool listed = false;
        for (const QList<QVariant>& args : twoStatus)
            listed = listed || args.at(0).toString().contains("Port1 first soundcard mono");
        QVERIFY(listed);
    }

    // packet-host --agw to a link client on txtDDE. The first Dire Wolf
    // ends; packet-host keeps trying, and a second one on the same port
    // brings the rest, without a restart of packet-host.
    void packetHostBridgesToALinkClient() {
        const QList<Packet> list = packets();
        const qsizetype half = list.size() / 2;
        const QByteArray firstAudio = kisstest::packetAudio(dir_.path(), lines(list.mid(0, half)));
        const QByteArray secondAudio = kisstest::packetAudio(dir_.path(), lines(list.mid(half)));
        QVERIFY2(!firstAudio.isEmpty() && !secondAudio.isEmpty(), "gen_packets made no audio");
        const quint16 port = kisstest::freePortBelow49152();
        QVERIFY(port != 0);

        auto first = agwDireWolf(dir_.path(), port);
        QVERIFY2(first->start(), first->log().constData());
        kisstest::PacketHost host;
        QString error;
        QVERIFY2(host.start({"--agw", QStringLiteral("127.0.0.1:%1").arg(port)}, &error),
                 qPrintable(error + '\n' + QString::fromLocal8Bit(host.log())));
        const QList<QByteArray>& received = host.received();

        QVERIFY2(waitFor([&] { return host.log().contains("AGW: the TNC's ports:"); }, 20000),
                 (first->log() + host.log()).constData());
        first->play(firstAudio);
        QVERIFY2(waitFor([&] { return received.size() >= half; }, 60000), host.log().constData());
        QVERIFY2(first->finishedCleanly(), first->log().constData());
        QVERIFY2(
            waitFor([&] { return host.log().contains("AGW: lost the TNC at 127.0.0.1"); }, 20000),
            host.log().constData());
        first.reset();

        auto second = agwDireWolf(dir_.path(), port);
        QVERIFY2(second->start(), second->log().constData());
        QVERIFY2(waitFor([&] { return host.log().count("AGW: the TNC's ports:") == 2; }, 20000),
                 (second->log() + host.log()).constData());
        second->play(secondAudio);
        QVERIFY2(waitFor([&] { return received.size() >= list.size(); }, 60000),
                 host.log().constData());
        QVERIFY2(second->finishedCleanly(), second->log().constData());

        QCOMPARE(received.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            QCOMPARE(received.at(i), list.at(i).monitor);
        QVERIFY(host.running());
        QVERIFY2(host.log().contains("AGW: no TNC at 127.0.0.1") ||
                     host.log().contains("AGW: connected to 127.0.0.1"),
                 host.log().constData());
    }

private:
    QString network_;
    QTemporaryDir dir_;
};

int main(int argc, char** argv) {
    const QString network = kisstest::enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    TstAgwDireWolf test(network);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_agwdirewolf.moc"
