// The AGW and APRS-IS streams under damaged and random input, with a fixed
// seed so that every build runs the same cases: the seed corpus as it is,
// then mutations of it and random buffers. Whatever comes in, every monitor
// text that comes out is a whole one.
#include "fuzz/sourcesfuzz.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Reads the files of one corpus directory. Sorting by name keeps the order the same on every
// machine, which the fixed seed relies on, since damagedAndRandomInput picks a seed file by its
// index. A file that does not open is left out, and a missing directory gives an empty list, so
// callers check for that.
QList<QByteArray> corpus(const char* name) {
    const QDir dir(qEnvironmentVariable("SKIMBREL_SOURCE_DIR") + "/fuzz/corpus/" + name);
    QList<QByteArray> files;
    for (const QString& entry : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(entry));
        if (file.open(QIODevice::ReadOnly))
            files.append(file.readAll());
    }
    return files;
}

// Applies 1 to 8 edits in a row, each to the result of the one before, so the buffer can become
// empty halfway and grow again by an insertion.
QByteArray mutate(QByteArray bytes, QRandomGenerator& random) {
    const int edits = 1 + random.bounded(8);
    for (int i = 0; i < edits; ++i) {
        // Below the size, so a truncation of a non-empty buffer always removes at least one byte.
        const qsizetype at = bytes.isEmpty() ? 0 : random.bounded(bytes.size());
        switch (random.bounded(4)) {
        case 0:
            if (!bytes.isEmpty())
                bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
            break;
        case 1:
            bytes.truncate(at);
            break;
        case 2:
            bytes.insert(at, char(random.bounded(256)));
            break;
        default:
            // The nine bytes include NUL, the line ends and the separators the TNC2 parser looks
            // for; the bound leaves out the literal's own terminator.
            if (!bytes.isEmpty())
                bytes[at] = "\0\r\n:>,#\xc0\xff"[random.bounded(9)];
        }
    }
    return bytes;
}

// A failed check returns from this function only, so a caller that must stop has to ask QTest
// itself.
void checkTexts(const QList<QByteArray>& texts, const QByteArray& input) {
    for (const QByteArray& text : texts) {
        QVERIFY2(text.startsWith("fm ") && text.endsWith('\r') && text.contains(" to "),
                 input.toHex().constData());
        QVERIFY(!text.contains('\n'));
    }
}

} // namespace

class TstSourcesRobustness : public QObject {
    Q_OBJECT
private slots:
    void seedsGiveTheirTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("texts");
        // The count is the sum over all seed files of the kind; a new seed that gives texts
        // changes it.
        QTest::addRow("agw") << "agw" << 3;
        QTest::addRow("tnc2") << "tnc2" << 4;
    }
    void seedsGiveTheirTexts() {
        QFETCH(QString, kind);
        QFETCH(int, texts);
        const QList<QByteArray> files = corpus(qPrintable(kind));
        QVERIFY(!files.isEmpty());
        qsizetype total = 0;
        for (const QByteArray& f : files) {
            const QList<QByteArray> got =
                kind == "agw" ? sourcesfuzz::agwStream(f) : sourcesfuzz::aprsIsStream(f);
            checkTexts(got, f);
            total += got.size();
        }
        QCOMPARE(total, texts);
    }

    void damagedAndRandomInput_data() {
        QTest::addColumn<QString>("kind");
        QTest::addRow("agw") << "agw";
        QTest::addRow("tnc2") << "tnc2";
    }
    void damagedAndRandomInput() {
        QFETCH(QString, kind);
        const QList<QByteArray> files = corpus(qPrintable(kind));
        // Also keeps the modulo below from dividing by zero.
        QVERIFY(!files.isEmpty());
        // One generator serves all rounds, so an added or removed draw changes every later case.
        QRandomGenerator random(1414);
        for (int i = 0; i < 4000; ++i) {
            QByteArray input;
            // Rounds 3, 7, 11 and so on, 1000 of the 4000, use random buffers of 0 to 599 bytes.
            if (i % 4 == 3) {
                input.resize(random.bounded(600));
                for (char& c : input)
                    c = char(random.bounded(256));
            } else {
                input = mutate(files[i % files.size()], random);
            }
            const QList<QByteArray> got =
                kind == "agw" ? sourcesfuzz::agwStream(input) : sourcesfuzz::aprsIsStream(input);
            checkTexts(got, input);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_GUILESS_MAIN(TstSourcesRobustness)
#include "tst_sources_robustness.moc"
