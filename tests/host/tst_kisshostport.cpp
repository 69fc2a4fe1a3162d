// HOST:PORT as --kiss takes it.
#include "kiss/hostport.h"

#include <QTest>

using namespace packethost::kiss;

class TestKissHostPort : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
};

void TestKissHostPort::parses_data() {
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
    QTest::addRow("port too big") << "127.0.0.1:65536"
                                  << "" << 0;
    QTest::addRow("port not a number") << "127.0.0.1:80a"
                                       << "" << 0;
    QTest::addRow("signed port") << "127.0.0.1:+80"
                                 << "" << 0;
    QTest::addRow("IPv6 without brackets") << "::1:8001"
                                           << "" << 0;
}

void TestKissHostPort::parses() {
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const auto parsed = parseHostPort(text);
    if (host.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->host, host);
    QCOMPARE(int(parsed->port), port);
    QCOMPARE(hostPortText(*parsed), text);
}

QTEST_GUILESS_MAIN(TestKissHostPort)
#include "tst_kisshostport.moc"
