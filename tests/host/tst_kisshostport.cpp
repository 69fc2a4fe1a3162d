// HOST:PORT as --kiss takes it, and packet-host's two KISS options.
#include "common/hostport.h"
#include "packethost/hostoptions.h"

#include <QTest>

using namespace packethost;

// Checks two parsers with tables of good and bad input. Qt Test runs each test slot once for every
// row that the slot of the same name ending in _data adds. A row carries its own verdict: an empty
// host or a source of -1 means the input must be refused, and the remaining columns are then not
// compared.
class TstKissHostPort : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void hostOptions_data();
    void hostOptions();
};

void TstKissHostPort::parses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");

    QTest::addRow("address") << "127.0.0.1:8001"
                             << "127.0.0.1" << 8001;
    QTest::addRow("name") << "tnc.local:1"
                          << "tnc.local" << 1;
    QTest::addRow("IPv6") << "[::1]:65535"
                          << "::1" << 65535;
    QTest::addRow("no port") << "127.0.0.1"
                             << "" << 0;
    QTest::addRow("empty port") << "127.0.0.1:"
                                << "" << 0;
    QTest::addRow("no host") << ":8001"
                             << "" << 0;
    QTest::addRow("empty brackets") << "[]:8001"
                                    << "" << 0;
    QTest::addRow("port 0") << "127.0.0.1:0"
                            << "" << 0;
    // One past the largest 16-bit number; the IPv6 row above takes 65535, so the two rows pin the
    // limit from both sides.
    QTest::addRow("port too big") << "127.0.0.1:65536"
                                  << "" << 0;
    QTest::addRow("port not a number") << "127.0.0.1:80a"
                                       << "" << 0;
    QTest::addRow("signed port") << "127.0.0.1:+80"
                                 << "" << 0;
    // Ambiguous without brackets: "::1:8001" is also a complete IPv6 address, so the last colon
    // need not start a port.
    QTest::addRow("IPv6 without brackets") << "::1:8001"
                                           << "" << 0;
}

void TstKissHostPort::parses() {
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const auto parsed = parseHostPort(text);
    if (host.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    // QVERIFY leaves the function when it fails, so the lines below never dereference an empty
    // result.
    QVERIFY(parsed);
    QCOMPARE(parsed->host, host);
    QCOMPARE(int(parsed->port), port);
    // The way back must give the same text: "[::1]:65535" parses to the host "::1", and the
    // brackets have to return. An accepted row therefore needs its text in the form hostPortText
    // writes.
    QCOMPARE(hostPortText(*parsed), text);
}

void TstKissHostPort::hostOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("source"); // -1: refused
    QTest::addColumn<QString>("where");

    using Source = packethost::HostOptions::Source;
    QTest::addRow("kiss") << QStringList{"--kiss", "127.0.0.1:8001"} << int(Source::Kiss)
                          << "127.0.0.1:8001";
    QTest::addRow("kiss device") << QStringList{"--kiss-device", "/dev/ttyUSB0"}
                                 << int(Source::KissDevice) << "/dev/ttyUSB0";
    QTest::addRow("kiss without port") << QStringList{"--kiss", "127.0.0.1"} << -1 << "";
    QTest::addRow("empty device") << QStringList{"--kiss-device", ""} << -1 << "";
    // A second source is no error: --kiss stays the source and its address is kept.
    QTest::addRow("two sources: the first is the base's")
        << QStringList{"--kiss", "127.0.0.1:8001", "--stdin"} << int(Source::Kiss)
        << "127.0.0.1:8001";
    QTest::addRow("both KISS sources")
        << QStringList{"--kiss", "127.0.0.1:8001", "--kiss-device", "/dev/ttyS0"}
        << int(Source::Kiss) << "127.0.0.1:8001";
    QTest::addRow("one KISS port") << QStringList{"--kiss", "127.0.0.1:8001", "--kiss-port", "15"}
                                   << int(Source::Kiss) << "127.0.0.1:8001";
    // Differs from the row before only in 16 for 15, so the number alone causes the refusal.
    QTest::addRow("a KISS port past 15")
        << QStringList{"--kiss", "127.0.0.1:8001", "--kiss-port", "16"} << -1 << "";
    // Port 1 is in range; what is refused is the pairing with --agw.
    QTest::addRow("a KISS port with AGW")
        << QStringList{"--agw", "127.0.0.1:8000", "--kiss-port", "1"} << -1 << "";
    QTest::addRow("rate with kiss")
        << QStringList{"--kiss", "127.0.0.1:8001", "--rate", "2"} << -1 << "";
    QTest::addRow("count with kiss")
        << QStringList{"--kiss", "[::1]:8001", "--count", "5"} << int(Source::Kiss) << "[::1]:8001";
}

void TstKissHostPort::hostOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(int, source);
    QFETCH(QString, where);
    packethost::HostOptions options;
    QString error;
    // The list starts with a program name, as a process's own argument list does.
    const bool ok =
        packethost::parseHostOptions(QStringList{"packet-host"} + arguments, options, &error);
    // A source of -1 makes the right side false, so the parser must then fail, and must also say
    // why.
    QCOMPARE(ok, source >= 0);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QCOMPARE(int(options.source), source);
    // Every accepted row is Kiss or KissDevice; a row for another source would be compared with
    // kissDevice here.
    QCOMPARE(source == int(packethost::HostOptions::Source::Kiss) ? options.kissTnc
                                                                  : options.kissDevice,
             where);
}

QTEST_GUILESS_MAIN(TstKissHostPort)
#include "tst_kisshostport.moc"
