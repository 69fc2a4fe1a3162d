// fontshot OUTDIR: shows the main window with monitor text in the host face
// at the 11 and 20 point choices (10.5 and 20.25 points at 96 dpi) and saves
// what the screen shows as OUTDIR/fonts-<points>pt.png.
#include "font/hostfont.h"
#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"
#include "platform/graphics/twips.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <cstdio>

namespace {
const char* const kMonitor[] = {
    "1:Fm N0CALL to APRS via WIDE1-1 <UI pid=F0>:\r!5212.34N/00507.89E# N0CALL digi Hilltop\r",
    "1:Fm Q0XYZ to N0CALL-1 ctl I35 pid=F0:\rN0CALL de Q0XYZ: 73 and thanks for the QSO\r",
    "2:Fm N0CALL-7 to ID <UI pid=F0>:\rN0CALL-7/R N0CALL-4/B NODE Ridge \xE9t\xE9 \xFC\xDF\r",
    "1:Fm N0ZZZ to N0CALL via N0CALL-7* ctl SABM+\r",
};
} // namespace

// Returns 2 for a wrong argument count, 1 when the window is not exposed in time or a picture
// cannot be saved, and 0 otherwise.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fontshot OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The host's font file is found beside the program, as in a station.
    platform::setProgramDirectoryForTesting(QFileInfo(QStringLiteral(TOLVANE_FON)).path());

    monitor::frmfilt w;
    w.setWindowTitle(QStringLiteral("Skimbrel V1.02"));
    // The program directory has to be set before this, since the host font is looked up there.
    font::LoadHostFont(*w.Text2, *w.Text4);
    w.setGeometry(60, 60, 720, 300);
    w.Text3->setText(QStringLiteral("N0CALL"));
    w.setPressed();
    for (const char* piece : kMonitor)
        w.Text1->setText(QByteArray(piece));
    w.show();
    // The pictures are taken from the screen, so the window must be exposed before the first one.
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;

    int failures = 0;
    for (float size : {11.0f, 20.0f}) {
        font::SetFontSize(*w.Text2, *w.Text4, size);
        // Runs the event loop so that the repaint in the new size reaches the screen before it is
        // grabbed.
        QTest::qWait(300);
        const QFontInfo info(w.Text2->font());
        // Read back from the view, so the name carries the size shown: 11 requested at 96 dpi
        // gives fonts-10.5pt.png.
        const QString points = QString::number(w.Text2->font().pointSizeF());
        const QString file = out + QStringLiteral("/fonts-%1pt.png").arg(points);
        const QPixmap shot =
            w.screen()->grabWindow(0, w.frameGeometry().x(), w.frameGeometry().y(),
                                   w.frameGeometry().width(), w.frameGeometry().height());
        // A failed save is counted without ending the loop, so 20 points is tried even when 11
        // fails.
        if (!shot.save(file))
            ++failures;
        // An inch has 1440 twips, so 15 twips a pixel prints as 96 dpi.
        std::printf("%s: requested %g pt, view %s pt, face %s, %d px (%.0f dpi)\n",
                    qPrintable(file), double(size), qPrintable(points), qPrintable(info.family()),
                    info.pixelSize(), 1440.0 / platform::twipsPerPixel());
    }
    return failures ? 1 : 0;
}
