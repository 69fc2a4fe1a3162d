// A fixed number of damaged versions of the help picture, and random buffers,
// played through the metafile player: each is rejected with a reason or
// drawn, and none crashes or reads past its buffer (run under a sanitizer to
// see the latter). The same seed every run, so a failure repeats.
#include "platform/graphics/metafile.h"
#include "resources/helppicture.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

using platform::Metafile;

namespace {

constexpr int kMutations = 3000;
constexpr int kRandomBuffers = 500;

void fixChecksum(QByteArray& d) {
    if (d.size() < 22)
        return;
    quint16 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= quint16(quint8(d[2 * i]) | (quint8(d[2 * i + 1]) << 8));
    d[20] = char(sum & 0xFF);
    d[21] = char(sum >> 8);
}

// Plays one buffer; true when it was drawn.
bool play(const QByteArray& data) {
    const Metafile m = Metafile::fromData(data);
    if (m.isNull()) {
        if (m.error() == Metafile::Error::None)
            qFatal("a rejected picture without a reason");
        return false;
    }
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    m.play(p, QRectF(0, 0, 64, 48));
    return true;
}

QByteArray mutate(const QByteArray& base, QRandomGenerator& rnd) {
    QByteArray d = base;
    const int edits = 1 + int(rnd.bounded(8));
    for (int e = 0; e < edits; ++e) {
        const qsizetype at = rnd.bounded(qint64(d.size()));
        switch (rnd.bounded(5)) {
        case 0:
            d[at] = char(d[at] ^ (1 << rnd.bounded(8)));
            break;
        case 1:
            d[at] = char(rnd.bounded(256));
            break;
        case 2: { // a 16-bit field set to an edge value
            static constexpr quint16 edges[] = {0, 1, 2, 3, 0x7FFF, 0x8000, 0xFFFF};
            const quint16 v = edges[rnd.bounded(int(std::size(edges)))];
            if (at + 1 < d.size()) {
                d[at & ~qsizetype(1)] = char(v & 0xFF);
                d[(at & ~qsizetype(1)) + 1] = char(v >> 8);
            }
            break;
        }
        case 3:
            d.truncate(at);
            break;
        default:
            d.insert(at, QByteArray(int(rnd.bounded(16)) + 1, char(rnd.bounded(256))));
            break;
        }
        if (d.isEmpty())
            break;
    }
    // Most edits would only trip the checksum; mend it so the records get tested.
    if (rnd.bounded(4) != 0)
        fixChecksum(d);
    return d;
}

} // namespace

class TstMetafileMutations : public QObject {
    Q_OBJECT
private slots:
    void mutatedPictures() {
        const QByteArray base = resources::helpPicture().toByteArray();
        QVERIFY(play(base));
        QRandomGenerator rnd(1999);
        int drawn = 0;
        for (int i = 0; i < kMutations; ++i)
            drawn += play(mutate(base, rnd));
        // Both paths were taken.
        QVERIFY2(drawn > 0 && drawn < kMutations, qPrintable(QString::number(drawn)));
    }
    void randomBuffers() {
        const QByteArray head = resources::helpPicture().first(40).toByteArray();
        QRandomGenerator rnd(27);
        for (int i = 0; i < kRandomBuffers; ++i) {
            QByteArray d(qsizetype(rnd.bounded(2048)), '\0');
            for (char& c : d)
                c = char(rnd.bounded(256));
            // Half of them keep good headers, so the record walk gets random records.
            if (i % 2 && d.size() >= head.size())
                d.replace(0, head.size(), head);
            play(d);
        }
    }
};

QTEST_MAIN(TstMetafileMutations)
#include "tst_metafile_mutations.moc"
