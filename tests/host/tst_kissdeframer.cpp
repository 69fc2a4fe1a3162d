// KISS byte streams split into frames and problems.
#include "kiss/kissdeframer.h"

#include <QTest>

using namespace packethost::kiss;
using Problem = KissDeframer::Problem;

Q_DECLARE_METATYPE(KissDeframer::Item)

namespace {

// Small, to keep the oversize rows short. It limits the data bytes alone: the command byte before
// them is not counted, as the longest frame row shows with 16 bytes after its 00.
constexpr qsizetype kMax = 16;

// fromHex skips the spaces between the byte pairs.
QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// Items written as text so that a failing row shows what went wrong:
// "p:c:data" for a frame, "!problem" for a problem.
QStringList describeItems(const QList<KissDeframer::Item>& items) {
    QStringList out;
    for (const auto& item : items) {
        if (item.problem != Problem::None)
            out << QStringLiteral("!") + QLatin1String(describe(item.problem));
        else
            out << QStringLiteral("%1:%2:%3")
                       .arg(item.port)
                       .arg(item.command)
                       .arg(QString::fromLatin1(item.data.toHex()));
    }
    return out;
}

} // namespace

class TstKissDeframer : public QObject {
    Q_OBJECT
private slots:
    void splits_data();
    void splits();
    void resetReportsACutFrame();
};

void TstKissDeframer::splits_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("items");

    QTest::addRow("one data frame") << hex("c0 00 41 42 c0") << QStringList{"0:0:4142"};
    // The high nibble of the first byte is the port and the low one the command: 31 is port 3,
    // command 1. f0 is port 15 with no data, which is still a frame.
    QTest::addRow("port and command nibbles")
        << hex("c0 31 41 c0 c0 f0 c0") << QStringList{"3:1:41", "15:0:"};
    QTest::addRow("FEND runs and back-to-back frames")
        << hex("c0 c0 c0 00 01 c0 00 02 c0 c0") << QStringList{"0:0:01", "0:0:02"};
    // db dc becomes c0 and db dd becomes db; dc and dd without a db before them are plain data.
    QTest::addRow("escapes") << hex("c0 00 db dc db dd dc dd c0") << QStringList{"0:0:c0dbdcdd"};
    QTest::addRow("bad escape drops only that frame")
        << hex("c0 00 db 41 42 c0 00 43 c0") << QStringList{"!bad KISS escape", "0:0:43"};
    // The FEND is not swallowed as the escaped byte: it ends the bad frame and opens the next.
    QTest::addRow("FESC then FEND")
        << hex("c0 00 41 db c0 00 43 c0") << QStringList{"!bad KISS escape", "0:0:43"};
    QTest::addRow("bytes before the first FEND")
        << hex("41 42 c0 00 43 c0") << QStringList{"!truncated", "0:0:43"};
    QTest::addRow("longest frame") << hex("c0 00") + QByteArray(kMax, '\x11') + '\xc0'
                                   << QStringList{"0:0:" + QString(2 * kMax, u'1')};
    QTest::addRow("oversize, then resynchronised")
        << hex("c0 00") + QByteArray(kMax + 1, '\x11') + hex("c0 00 43 c0")
        << QStringList{"!oversize", "0:0:43"};
    // The pair db dc counts as one byte, which makes 17 against the limit of 16.
    QTest::addRow("oversize counts unescaped bytes")
        << hex("c0 00") + QByteArray(kMax, '\x11') + hex("db dc c0") << QStringList{"!oversize"};
    QTest::addRow("an unfinished frame is no item") << hex("c0 00 41 42") << QStringList{};
}

void TstKissDeframer::splits() {
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, items);
    {
        KissDeframer whole(kMax);
        QCOMPARE(describeItems(whole.feed(stream)), items);
    }
    // Byte by byte: a frame split across reads comes out the same.
    KissDeframer bytewise(kMax);
    // One deframer takes all the reads, so an open frame or a pending escape must survive from one
    // feed to the next.
    QList<KissDeframer::Item> got;
    for (const char c : stream)
        got += bytewise.feed(QByteArrayView(&c, 1));
    QCOMPARE(describeItems(got), items);
}

void TstKissDeframer::resetReportsACutFrame() {
    KissDeframer d(kMax);
    QCOMPARE(d.reset(), Problem::None);
    d.feed(hex("c0 00 41"));
    // The command byte and 41 were held without a closing FEND, so reset reports them as cut.
    QCOMPARE(d.reset(), Problem::Truncated);
    // After a reset the stream waits for a FEND again.
    QCOMPARE(describeItems(d.feed(hex("42 c0 00 43 c0"))), (QStringList{"!truncated", "0:0:43"}));
    // A lone FEND opens a frame but holds no byte of it, so there is nothing to report as cut.
    d.feed(hex("c0"));
    QCOMPARE(d.reset(), Problem::None);
}

QTEST_GUILESS_MAIN(TstKissDeframer)
#include "tst_kissdeframer.moc"
