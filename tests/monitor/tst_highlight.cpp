// --highlight in the main window: the marks follow the views through the
// cap, Clear, Wrap and font sizes without changing a byte, and the picture
// shows reverse-video cells exactly over each match and nothing else.
// Run by CTest offscreen, at a device pixel ratio of 1.5 (the bitmap face's
// own drawing) and under Xvfb (e2e_highlight_x11: the X server's pixels).
#include "font/hostfont.h"
#include "monitor/commands.h"
#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using monitor::frmfilt;
using monitor::WatchMatch;
using platform::TextBox;

namespace {

std::unique_ptr<frmfilt> watchingWindow(bool highlight, WatchMatch match, const QString& watch) {
    auto w = std::make_unique<frmfilt>();
    w->setWindowTitle(QStringLiteral("Skimbrel V1.02"));
    font::LoadHostFont(*w->Text2, *w->Text4);
    w->filter.setMatch(match);
    w->filter.setHighlight(highlight);
    w->resize(489, 201);
    // Side by side: on a real screen neither covers the other.
    w->move(highlight ? 20 : 620, 40);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    w->Text3->setText(watch);
    w->setPressed();
    return w;
}

// The marks as [start, end) pairs, for messages.
QList<QPair<int, int>> spans(const TextBox& view) {
    QList<QPair<int, int>> out;
    for (const TextBox::Mark& m : view.marks())
        out.append({m.start, m.start + m.length});
    return out;
}

// What the view's viewport shows: the X server's pixels when there is one,
// otherwise the widget's own drawing.
QImage picture(TextBox& view) {
    view.catchUp();
    QWidget* port = view.viewport();
    port->repaint();
    QApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QApplication::sync();
        const QPoint at = port->mapToGlobal(QPoint(0, 0));
        return port->screen()
            ->grabWindow(0, at.x(), at.y(), port->width(), port->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    return port->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The cells of the document characters [from, to) in viewport pixels,
// found from the layout of the view at hand (wrapping or not, any size).
QList<QRect> cells(TextBox& view, int from, int to) {
    QList<QRect> out;
    const qreal ratio = view.viewport()->devicePixelRatioF();
    for (int pos = from; pos < to; ++pos) {
        QTextCursor c(view.document());
        c.setPosition(pos);
        const QTextBlock block = c.block();
        const int rel = pos - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(rel);
        const QRect caret = view.cursorRect(c);
        const qreal left = caret.left() + 0.0;
        const qreal width = line.cursorToX(rel + 1) - line.cursorToX(rel);
        const QRectF logical(left, caret.top(), width, line.height());
        out.append(QRectF(logical.topLeft() * ratio, logical.size() * ratio).toAlignedRect());
    }
    return out;
}

} // namespace

class TstHighlight : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void marksFollowTheViews();
    void reverseVideoCells_data();
    void reverseVideoCells();
};

void TstHighlight::initTestCase() {
    // The host's font file is found beside the program, as in a station.
    platform::setProgramDirectoryForTesting(QFileInfo(QStringLiteral(TOLVANE_FON)).path());
}

void TstHighlight::marksFollowTheViews() {
    auto lit = watchingWindow(true, WatchMatch::Callsign, QStringLiteral("K1ZZ W2AB"));
    auto plain = watchingWindow(false, WatchMatch::Callsign, QStringLiteral("K1ZZ W2AB"));
    const QByteArray first = "W2AB-7>APRS,K1ZZ*:hi\r";
    for (frmfilt* w : {lit.get(), plain.get()})
        w->Text1->setText(first);
    using Spans = QList<QPair<int, int>>;
    QCOMPARE(spans(*lit->Text2), (Spans{{0, 6}, {12, 16}}));
    QCOMPARE(spans(*lit->Text4), spans(*lit->Text2));
    QVERIFY(plain->Text2->marks().isEmpty());
    // Up to and past the cap: the bytes are those of the plain window, and
    // each mark stands over its callsign in them.
    for (int i = 0; i < 400; ++i)
        for (frmfilt* w : {lit.get(), plain.get()})
            w->Text1->setText("Q0XYZ>APRS,K1ZZ-" + QByteArray::number(i % 16) + ":" +
                              QByteArray(i % 37, '.') + "\n");
    for (TextBox* view : {lit->Text2, lit->Text4}) {
        QCOMPARE(view->text(), plain->Text2->text());
        QVERIFY(view->length() <= 15000);
        QVERIFY(view->marks().size() > 100);
        for (const TextBox::Mark& m : view->marks())
            QVERIFY2(view->text().mid(m.start, m.length).startsWith("K1ZZ"),
                     view->text().mid(m.start, m.length).constData());
    }
    // A font size, Wrap and back: the marks stay; Clear empties Text2's.
    const auto kept = spans(*lit->Text4);
    font::SetFontSize(*lit->Text2, *lit->Text4, 17);
    monitor::cmdWrap(*lit);
    monitor::cmdWrap(*lit);
    QCOMPARE(spans(*lit->Text4), kept);
    monitor::cmdClear(*lit);
    QVERIFY(lit->Text2->marks().isEmpty());
    QCOMPARE(spans(*lit->Text4), kept);
    lit->Text1->setText(first);
    QCOMPARE(spans(*lit->Text2), (Spans{{0, 6}, {12, 16}}));
    // A screen reader reads the plain text (the picture brought up to date
    // first: it follows the bytes once per frame).
    const QString shown = lit->Text2->pictureText();
    QCOMPARE(shown, QStringLiteral("W2AB-7>APRS,K1ZZ*:hi\n"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(lit->Text2);
    QVERIFY(a && a->textInterface());
    QCOMPARE(a->textInterface()->text(0, a->textInterface()->characterCount()), shown);
}

void TstHighlight::reverseVideoCells_data() {
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("wrap");
    for (const double points : {9.0, 17.0})
        for (const bool wrap : {false, true})
            QTest::addRow("%g pt%s", points, wrap ? ", wrapped" : "") << points << wrap;
}

void TstHighlight::reverseVideoCells() {
    QFETCH(double, points);
    QFETCH(bool, wrap);
    auto lit = watchingWindow(true, WatchMatch::Pattern, QStringLiteral("W2AB-[0-9]+|:BLN3"));
    auto plain = watchingWindow(false, WatchMatch::Pattern, QStringLiteral("W2AB-[0-9]+|:BLN3"));
    // Before any text: the same window, with or without the option.
    // One arrival, long enough that the wrapping view breaks its line.
    const QByteArray arrival = "K1ZZ>APRS,W2AB-12*::BLN3     :net tonight at 8 on the " +
                               QByteArray("ridge repeater, all welcome ") + "W2AB-7\r";
    QList<QImage> before;
    for (frmfilt* w : {lit.get(), plain.get()}) {
        font::SetFontSize(*w->Text2, *w->Text4, float(points));
        if (wrap)
            monitor::cmdWrap(*w);
        before.append(picture(wrap ? *w->Text4 : *w->Text2));
        w->Text1->setText(arrival);
    }
    QCOMPARE(before[0], before[1]);
    TextBox& litView = wrap ? *lit->Text4 : *lit->Text2;
    TextBox& plainView = wrap ? *plain->Text4 : *plain->Text2;
    QCOMPARE(litView.text(), plainView.text());
    QCOMPARE(litView.marks().size(), 3);
    const QImage a = picture(litView), b = picture(plainView);
    QCOMPARE(a.size(), b.size());
    if (wrap)
        QVERIFY2(litView.document()->firstBlock().layout()->lineCount() > 1, "no line wrapped");

    QList<QRect> marked;
    for (const TextBox::Mark& m : litView.marks())
        marked += cells(litView, TextBox::documentPosition(litView.text(), m.start),
                        TextBox::documentPosition(litView.text(), m.start + m.length));
    const QRgb text = litView.palette().color(QPalette::Text).rgb() | 0xFF000000u;
    const QRgb base = litView.palette().color(QPalette::Base).rgb() | 0xFF000000u;
    int swapped = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb got = a.pixel(x, y), was = b.pixel(x, y);
            // At a ratio other than 1 a cell's edge lands on the device
            // pixel its layout position rounds to: the one pixel either
            // side of it may go either way.
            const int slack = litView.viewport()->devicePixelRatioF() == 1.0 ? 0 : 1;
            auto within = [&](int grow) {
                return std::any_of(marked.cbegin(), marked.cend(), [&](const QRect& r) {
                    return r.adjusted(-grow, -grow, grow, grow).contains(x, y);
                });
            };
            const bool inCell = within(-slack);
            if (!inCell && within(slack))
                continue;
            if (!inCell) {
                if (got != was)
                    QFAIL(qPrintable(
                        QStringLiteral("pixel %1,%2 changed outside the marks").arg(x).arg(y)));
                continue;
            }
            // Reverse video: the plain picture's two colours swapped.
            QVERIFY2(
                was == text || was == base,
                qPrintable(QStringLiteral("pixel %1,%2 not in the view's colours").arg(x).arg(y)));
            if (got != (was == text ? base : text))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 inside a mark not swapped: %3 was %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got, 0, 16)
                                     .arg(was, 0, 16)));
            ++swapped;
        }
    }
    QVERIFY(swapped > 0);
}

QTEST_MAIN(TstHighlight)
#include "tst_highlight.moc"
