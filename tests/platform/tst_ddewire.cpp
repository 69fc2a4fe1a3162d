// The naming rule, the interface description, and putting numbered updates
// back in order.
#include "platform/dde/ddewire.h"
#include "platform/dde/updatesequencer.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace platform::dde;

class TstDdeWire : public QObject {
    Q_OBJECT
private slots:
    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bus");
        QTest::addColumn<QString>("path");
        QTest::addRow("host") << "Packet"
                              << "org.skimbrel.dde.Packet"
                              << "/org/skimbrel/dde/Packet";
        QTest::addRow("topic") << "TolvDDE"
                               << "org.skimbrel.dde.TolvDDE"
                               << "/org/skimbrel/dde/TolvDDE";
        QTest::addRow("case kept") << "packet"
                                   << "org.skimbrel.dde.packet"
                                   << "/org/skimbrel/dde/packet";
        QTest::addRow("leading digit") << "7plus"
                                       << "org.skimbrel.dde._37plus"
                                       << "/org/skimbrel/dde/_37plus";
        QTest::addRow("inner digit") << "Q0XYZ"
                                     << "org.skimbrel.dde.Q0XYZ"
                                     << "/org/skimbrel/dde/Q0XYZ";
        QTest::addRow("underscore escaped") << "a_b"
                                            << "org.skimbrel.dde.a_5fb"
                                            << "/org/skimbrel/dde/a_5fb";
        QTest::addRow("dot and bar") << "a.b|c"
                                     << "org.skimbrel.dde.a_2eb_7cc"
                                     << "/org/skimbrel/dde/a_2eb_7cc";
        QTest::addRow("space and hyphen") << "My Host-2"
                                          << "org.skimbrel.dde.My_20Host_2d2"
                                          << "/org/skimbrel/dde/My_20Host_2d2";
        QTest::addRow("non-ASCII as UTF-8") << "Tölv"
                                            << "org.skimbrel.dde.T_c3_b6lv"
                                            << "/org/skimbrel/dde/T_c3_b6lv";
        QTest::addRow("empty") << ""
                               << ""
                               << "";
    }
    void names() {
        QFETCH(QString, name);
        QFETCH(QString, bus);
        QFETCH(QString, path);
        QCOMPARE(busNameFor(name), bus);
        QCOMPARE(objectPathFor(name), path);
    }

    void tooLongForABusName() {
        QVERIFY(!busNameFor(QString(238, QLatin1Char('a'))).isEmpty()); // 255 in all
        QVERIFY(busNameFor(QString(239, QLatin1Char('a'))).isEmpty());
    }

    // The XML file beside the code is what the server introspects as.
    void interfaceMatchesTheXmlFile() {
        QFile file(qEnvironmentVariable("SKIMBREL_SOURCE_DIR") +
                   "/src/platform/dde/org.skimbrel.dde.Conversation.xml");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        const auto match = QRegularExpression(QStringLiteral("<interface .*</interface>\\n"),
                                              QRegularExpression::DotMatchesEverythingOption)
                               .match(xml);
        QVERIFY(match.hasMatch());
        QCOMPARE(interfaceXml(), match.captured());
    }

    void sequencer_data() {
        QTest::addColumn<QList<int>>("arrivals");
        QTest::addColumn<QList<int>>("released");
        QTest::addRow("in order") << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
        QTest::addRow("first ones late") << QList<int>{3, 4, 1, 2, 5} << QList<int>{1, 2, 3, 4, 5};
        QTest::addRow("reversed") << QList<int>{4, 3, 2, 1} << QList<int>{1, 2, 3, 4};
        QTest::addRow("duplicates dropped") << QList<int>{1, 1, 2, 2, 3} << QList<int>{1, 2, 3};
        QTest::addRow("old one dropped") << QList<int>{1, 2, 3, 2} << QList<int>{1, 2, 3};
        QTest::addRow("gap held") << QList<int>{1, 3, 4} << QList<int>{1};
        QTest::addRow("zero never valid") << QList<int>{0, 1} << QList<int>{1};
    }
    void sequencer() {
        QFETCH(QList<int>, arrivals);
        QFETCH(QList<int>, released);
        UpdateSequencer s;
        QList<int> out;
        for (int n : arrivals) {
            s.accept(quint64(n), QByteArray::number(n));
            while (auto data = s.takeNext())
                out.append(data->toInt());
        }
        QCOMPARE(out, released);
    }

    // A gap that is never filled does not hold updates back for ever.
    void sequencerGivesUpAGapPastItsLimit() {
        UpdateSequencer s;
        for (quint64 n = 2; n <= UpdateSequencer::kMaxHeld + 2; ++n)
            s.accept(n, QByteArray::number(n));
        auto first = s.takeNext();
        QVERIFY(first);
        QCOMPARE(*first, QByteArray("2"));
        QCOMPARE(s.held(), UpdateSequencer::kMaxHeld);
    }
};

QTEST_GUILESS_MAIN(TstDdeWire)
#include "tst_ddewire.moc"
