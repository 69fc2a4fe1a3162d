// The help window on Qt's offscreen platform.
#include "help/core/helptext.h"
#include "help/frmhelp.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/twips.h"
#include "platform/widgets/colors.h"
#include "platform/widgets/textbox.h"
#include "resources/helppicture.h"
#include "resources/programicon.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>
#include <cmath>

using help::frmhelp;

namespace {

const QColor kYellow(255, 255, 0);

// WCAG relative luminance and contrast ratio.
double luminance(const QColor& c) {
    auto channel = [](double v) {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pixels of the yellow print; its smoothed edges blend with the picture.
int countYellow(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.red() >= 200 && c.green() >= 200 && c.blue() <= 120;
        }
    }
    return n;
}

} // namespace

class TstFrmhelp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { platform::setTwipsPerPixelForTesting(15); }
    void window();
    void textBox();
    void escCloses();
    void typingIgnored_data();
    void typingIgnored();
    void bannerAndPicture();
    void bannerReadable();
    void fullResolution();
    void centredOnScreen();
    void showModal();
    void closedByExitPath();
    void grabForReview();
};

void TstFrmhelp::window() {
    frmhelp w;
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Skimbrel Help."));
    QCOMPARE(w.size(), QSize(321, 345)); // 4815 x 5175 twips
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const Qt::WindowFlags f = w.windowFlags();
    QVERIFY(!(f & Qt::WindowMinimizeButtonHint) && !(f & Qt::WindowMaximizeButtonHint));
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QVERIFY(!(f & Qt::WindowContextHelpButtonHint));
    const QIcon icon = w.windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    // 16 colours at most (the VGA palette), plus the transparent surround.
    const QImage img = resources::programIcon().pixmap(32, 32).toImage();
    QSet<QRgb> colors;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            colors.insert(img.pixel(x, y));
    QVERIFY(colors.size() <= 17);
}

void TstFrmhelp::textBox() {
    frmhelp w;
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    platform::TextBox* t = w.Text1;
    QCOMPARE(t->objectName(), QStringLiteral("Text1"));
    QCOMPARE(t->geometry(), QRect(16, 184, 289, 89)); // 240, 2760, 4335, 1335 twips
    QCOMPARE(t->text(), help::helpText());
    QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(t->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(platform::textColorValue(t), 0x000000FFu);
    QCOMPARE(t->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(t->palette().color(QPalette::Base), QColor(Qt::cyan));
    QCOMPARE(t->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(t->font().pointSizeF(), 8.25);
    QCOMPARE(QApplication::focusWidget(), t);
    // The document shows 35 lines; the long ones wrap in the box.
    QCOMPARE(t->pictureDocument()->blockCount(), 35);
    QTextDocument* doc = t->pictureDocument();
    const auto lineHeight = [doc](int block) {
        return doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(block)).height();
    };
    QVERIFY(lineHeight(10) > 2 * lineHeight(3)); // line 4 is empty: one line high
    QVERIFY(lineHeight(15) > 2 * lineHeight(3));
    QCOMPARE(t->caretPosition(), 0);
}

void TstFrmhelp::escCloses() {
    frmhelp w;
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), w.Text1);
    QTest::keyClick(w.Text1, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TstFrmhelp::typingIgnored_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addRow("letter") << int(Qt::Key_A) << 0;
    QTest::addRow("capital") << int(Qt::Key_Q) << int(Qt::ShiftModifier);
    QTest::addRow("digit") << int(Qt::Key_7) << 0;
    QTest::addRow("space") << int(Qt::Key_Space) << 0;
    QTest::addRow("enter") << int(Qt::Key_Return) << 0;
    QTest::addRow("backspace") << int(Qt::Key_Backspace) << 0;
    QTest::addRow("delete") << int(Qt::Key_Delete) << 0;
    QTest::addRow("paste") << int(Qt::Key_V) << int(Qt::ControlModifier);
    QTest::addRow("cut") << int(Qt::Key_X) << int(Qt::ControlModifier);
}

void TstFrmhelp::typingIgnored() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    frmhelp w;
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.Text1->setCaretPosition(40);
    w.Text1->selectAll(); // a selection is the easiest text to lose
    QTest::keyClick(w.Text1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    w.Text1->setCaretPosition(10);
    QTest::keyClick(w.Text1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w.Text1->text(), help::helpText());
    QCOMPARE(w.Text1->pictureText(), platform::TextBox::displayText(help::helpText()));
    QVERIFY(w.isVisible());
}

void TstFrmhelp::bannerAndPicture() {
    frmhelp w;
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QList<QRect> rects = w.bannerLineRects();
    QCOMPARE(rects.size(), 11);
    QCOMPARE(rects.first().top(), 7); // 100 twips below the top
    for (int i = 1; i < rects.size(); ++i)
        QCOMPARE(rects[i].top(), rects[i - 1].bottom() + 1);
    QVERIFY(rects.last().bottom() < w.Text1->y());

    // Drawn on the window and drawn again on every repaint.
    for (int pass = 0; pass < 2; ++pass) {
        const QImage shot = w.grab().toImage();
        for (int i : {0, 1, 2, 3, 4, 6, 8, 9, 10})
            QVERIFY2(countYellow(shot, rects[i]) > 10, qPrintable(QString::number(i)));
        QCOMPARE(countYellow(shot, rects[5]), 0);
        // The picture covers the client area but for a strip of 300 twips
        // (20 pixels) at the bottom, where the window's own colour shows.
        const QColor back = w.palette().color(QPalette::Window);
        QVERIFY(shot.pixelColor(2, 320) != back);
        QCOMPARE(shot.pixelColor(2, 330), back);
        QCOMPARE(shot.pixelColor(318, 344), back);
        w.repaint();
    }
}

void TstFrmhelp::bannerReadable() {
    // Every pixel of the picture behind a banner line stands out from the
    // yellow print (WCAG contrast of 4.5 or more).
    frmhelp w;
    w.load();
    const platform::Metafile pic = platform::Metafile::fromData(resources::helpPicture());
    QImage bg(w.size(), QImage::Format_RGB32);
    bg.fill(Qt::black);
    QPainter p(&bg);
    pic.play(p, QRectF(0, 0, 7260 / 15.0, 4875 / 15.0));
    p.end();
    double worst = 100;
    for (const QRect& r : w.bannerLineRects())
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= std::min(r.right(), bg.width() - 1); ++x)
                worst = std::min(worst, contrast(kYellow, bg.pixelColor(x, y)));
    QVERIFY2(worst >= 4.5, qPrintable(QString::number(worst)));
}

// r x r blocks of device pixels, inside a logical rectangle, that are not
// one colour: detail finer than a logical pixel, which an image drawn at 1x
// and scaled up never has.
int finerThanLogical(const QImage& shot, const QRect& logical, int r) {
    int n = 0;
    for (int y = logical.top(); y <= logical.bottom(); ++y)
        for (int x = logical.left(); x <= logical.right(); ++x) {
            const QRgb first = shot.pixel(x * r, y * r);
            bool uniform = true;
            for (int dy = 0; dy < r && uniform; ++dy)
                for (int dx = 0; dx < r && uniform; ++dx)
                    uniform = shot.pixel(x * r + dx, y * r + dy) == first;
            n += uniform ? 0 : 1;
        }
    return n;
}

// CTest runs this at QT_SCALE_FACTOR 2 as well: the banner and the picture
// are drawn at the device's own resolution.
void TstFrmhelp::fullResolution() {
    frmhelp w;
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const qreal ratio = w.devicePixelRatioF();
    QCOMPARE(w.canvas().devicePixelRatio(), ratio);
    QCOMPARE(w.canvas().size(), w.size() * ratio);
    const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), w.size() * ratio);
    const int r = int(ratio);
    if (r < 2 || r != ratio)
        return; // nothing finer than a logical pixel to look for
    const QList<QRect> rects = w.bannerLineRects();
    for (int i : {0, 1, 2, 3, 4, 6, 8, 9, 10})
        QVERIFY2(finerThanLogical(shot, rects[i], r) > 10, qPrintable(QString::number(i)));
    // The picture's edges, below the banner and beside the text box.
    const QRect picture(0, rects.last().bottom() + 1, w.Text1->x(), 60);
    QVERIFY(finerThanLogical(shot, picture, r) > 10);
}

void TstFrmhelp::centredOnScreen() {
    frmhelp w;
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect screen = w.screen()->geometry();
    const QRect outer = w.frameGeometry();
    QVERIFY(std::abs(outer.center().x() - screen.center().x()) <= 1);
    QVERIFY(std::abs(outer.center().y() - screen.center().y()) <= 1);
}

void TstFrmhelp::showModal() {
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* modal = qobject_cast<frmhelp*>(QApplication::activeModalWidget());
        QVERIFY(modal);
        seen = true;
        QCOMPARE(modal->parentWidget(), &main);
        QCOMPARE(modal->Text1->text(), help::helpText());
        QTest::keyClick(modal->Text1, Qt::Key_Escape);
    });
    help::showHelpWindow(&main);
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(main.findChildren<frmhelp*>().isEmpty()); // destroyed when closed
}

void TstFrmhelp::closedByExitPath() {
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    help::closeHelpWindowIfOpen(); // none open: nothing happens
    QTimer::singleShot(0, [] { help::closeHelpWindowIfOpen(); });
    help::showHelpWindow(&main); // returns once the exit path closed it
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(main.findChildren<frmhelp*>().isEmpty());
}

// With SKIMBREL_HELP_GRAB=FILE.png set, saves what the window shows.
void TstFrmhelp::grabForReview() {
    const QString path = qEnvironmentVariable("SKIMBREL_HELP_GRAB");
    if (path.isEmpty())
        QSKIP("SKIMBREL_HELP_GRAB not set");
    frmhelp w;
    w.load();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(path));
}

QTEST_MAIN(TstFrmhelp)
#include "tst_frmhelp.moc"
