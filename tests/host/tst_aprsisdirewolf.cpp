// The APRS-IS road: the real Dire Wolf decodes audio from gen_packets and,
// as an internet gateway, uploads each packet to the tests' own APRS-IS
// server on 127.0.0.1; packet-host --aprs-is, logged in there as a
// receive-only client, gives each one to a link client in the monitor form.
// Runs in a private network namespace where one can be had.
#include "tests/host/aprsisserver.h"
#include "tests/host/direwolf.h"
#include "tests/host/kissnetns.h"
#include "tests/host/kisspackethost.h"

#include <QTemporaryDir>
#include <QTest>

using kisstest::waitFor;

namespace {

// A made-up callsign: Dire Wolf refuses to be a gateway as N0CALL.
constexpr char kGateway[] = "Q9IGT";

struct Packet {
    QByteArray line;    // what gen_packets reads
    QByteArray monitor; // what the link client must receive
};

// Dire Wolf adds qAO and its own call to the path of what it uploads.
QList<Packet> packets() {
    return {
        {"N0CALL-7>APRS,WIDE1-1:!4903.50N/07201.75W-Test 1",
         "fm N0CALL-7 to APRS via WIDE1-1,qAO,Q9IGT (APRS-IS)\r!4903.50N/07201.75W-Test 1\r"},
        {"Q0XYZ-9>APDW16,Q4DIG-1*,WIDE2-1::Q1ABC    :hello there{01",
         "fm Q0XYZ-9 to APDW16 via Q4DIG-1*,WIDE2-1,qAO,Q9IGT (APRS-IS)\r:Q1ABC    :hello "
         "there{01\r"},
        {"Q1ABC>APRS:>caf<0xe9> on 8 bits",
         "fm Q1ABC to APRS via qAO,Q9IGT (APRS-IS)\r>caf\xe9 on 8 bits\r"},
        {"Q0XYZ-15>APRS,WIDE2-2:=4903.50N/07201.75W_last one",
         "fm Q0XYZ-15 to APRS via WIDE2-2,qAO,Q9IGT (APRS-IS)\r=4903.50N/07201.75W_last one\r"},
    };
}

} // namespace

class TstAprsIsDireWolf : public QObject {
    Q_OBJECT
public:
    explicit TstAprsIsDireWolf(QString network) : network_(std::move(network)) {}

private slots:
    void initTestCase() {
        qInfo("running in %s", qPrintable(network_));
        const QString why = kisstest::direWolfUnavailable(network_);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(dir_.isValid());
    }

    void gatewayToALinkClient() {
        const QList<Packet> list = packets();
        QList<QByteArray> lines;
        for (const Packet& p : list)
            lines.append(p.line);
        const QByteArray samples = kisstest::packetAudio(dir_.path(), lines);
        QVERIFY2(!samples.isEmpty(), "gen_packets made no audio");

        kisstest::AprsIsServer server;
        QVERIFY(server.listen());
        const QByteArray passcode = QByteArray::number(kisstest::aprsIsPasscode(kGateway));
        kisstest::DireWolf direwolf(
            dir_.path(),
            QByteArray("MYCALL ") + kGateway + "\nKISSPORT 0\nAGWPORT 0\nIGSERVER 127.0.0.1:" +
                QByteArray::number(server.port()) + "\nIGLOGIN " + kGateway + ' ' + passcode + '\n',
            QByteArray("# logresp ") + kGateway + " verified");
        QVERIFY2(direwolf.start(), direwolf.log().constData());

        kisstest::PacketHost host;
        QString error;
        QVERIFY2(host.start({"--aprs-is", QStringLiteral("127.0.0.1:%1").arg(server.port()),
                             "--login", "Q9TEST", "--filter", "r/49.1/-72.0/100"},
                            &error),
                 qPrintable(error + '\n' + QString::fromLocal8Bit(host.log())));
        // Both logged in: the gateway verified, packet-host receive only.
        QVERIFY2(waitFor([&] { return server.loggedIn(true) == 1 && server.loggedIn(false) == 1; },
                         30000),
                 (direwolf.log() + host.log()).constData());
        QVERIFY2(waitFor(
                     [&] {
                         return host.log().contains(
                             "APRS-IS: logresp Q9TEST unverified, server TESTSRV");
                     },
                     10000),
                 host.log().constData());
        QCOMPARE(server.logins().last(),
                 QByteArray("user Q9TEST pass -1 vers packet-host " SKIMBREL_VERSION
                            " filter r/49.1/-72.0/100"));

        // Dire Wolf uploads only from 7 s after it sent its login on: a rule of
        // its own in time, which nothing it says marks, so a sleep.
        QTest::qWait(8000);
        direwolf.play(samples);
        const QList<QByteArray>& received = host.received();
        QVERIFY2(waitFor([&] { return received.size() >= list.size(); }, 60000),
                 (direwolf.log() + host.log() + "\nuploads:\n" + server.uploads().join('\n'))
                     .constData());
        QVERIFY2(direwolf.finishedCleanly(), direwolf.log().constData());
        QCOMPARE(received.size(), list.size());
        for (qsizetype i = 0; i < list.size(); ++i)
            QCOMPARE(received.at(i), list.at(i).monitor);
    }

private:
    QString network_;
    QTemporaryDir dir_;
};

int main(int argc, char** argv) {
    const QString network = kisstest::enterPrivateNetwork();
    QCoreApplication app(argc, argv);
    TstAprsIsDireWolf test(network);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aprsisdirewolf.moc"
