// Prints the time one full repaint of a monitor view takes when the view
// draws the host face's device glyphs itself (a scaled screen), against Qt
// drawing the same text in the same run (the baseline), as a ratio.
// Run: QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build/bench/bench_scaledpaint
#include "font/hostfont.h"
#include "platform/files/programdir.h"
#include "platform/fonts/deviceglyphs.h"
#include "platform/fonts/fontresources.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cstdio>

namespace {

double msPerRepaint(QWidget& view, int n) {
    for (int i = 0; i < 5; ++i)
        view.repaint(); // caches filled
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        view.repaint();
    return t.nsecsElapsed() / 1e6 / n;
}

// The host font's strikes as LoadHostFont records them, companion included.
void recordHostStrikes() {
    QFile f(QStringLiteral(TOLVANE_FON));
    if (f.open(QIODevice::ReadOnly))
        platform::recordFaceStrikes(platform::readFntStrikes(f.readAll()));
    platform::addCompanionStrikes(QStringLiteral(TOLVANE_HIDPI_FON));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::setProgramDirectoryForTesting(QFileInfo(QStringLiteral(TOLVANE_FON)).path());
    platform::TextBox text2(platform::TextBox::ScrollBars::Both);
    platform::TextBox text4(platform::TextBox::ScrollBars::Vertical);
    font::LoadHostFont(text2, text4);
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "1:Fm Q0XYZ-1 to APRS via WIDE1-1* <UI pid=F0>: !4903.50N/07201.75W- beacon " +
                QByteArray::number(i) + "\r\n";
    const int n = 200;
    std::printf("ratio %g, %d repaints of a 720 x 400 view\n", app.devicePixelRatio(), n);
    std::printf("%-8s %14s %14s %8s\n", "points", "own ms", "Qt ms", "own/Qt");
    platform::TextBox& view = text4;
    view.setText(text);
    view.resize(720, 400);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    for (float size : {8.0f, 11.0f, 20.0f}) {
        font::SetFontSize(text2, text4, size);
        recordHostStrikes();
        const bool own =
            platform::deviceGlyphsFor(view.font(), view.devicePixelRatioF()) != nullptr;
        const double ownMs = msPerRepaint(view, n);
        platform::forgetFaceStrikesForTesting(); // Qt draws from here on
        const double qtMs = msPerRepaint(view, n);
        std::printf("%-8g %14.3f %14.3f %8.2f%s\n", view.font().pointSizeF(), ownMs, qtMs,
                    ownMs / qtMs, own ? "" : "  (ratio 1: Qt draws both)");
    }
    return 0;
}
