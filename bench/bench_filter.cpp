// Prints the time the main window takes to filter arrivals of growing size
// into both views, and the rate of small arrivals into views held at the cap.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_filter
#include "monitor/frmfilt.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/textbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    monitor::frmfilt w;
    w.Text3->setText(QStringLiteral("Q0XYZ"));
    w.setPressed();
    const QByteArray line("fm Q0XYZ-1 to APRS via WIDE1-1* ctl UI^ pid F0\r"
                          "!4903.50N/07201.75W-Test beacon\n");

    std::printf("%-12s %10s %10s %12s\n", "arrival", "ms", "MB/s", "view bytes");
    for (int mb : {1, 2, 4, 8, 16}) {
        QByteArray arrival;
        while (arrival.size() < mb * 1024 * 1024)
            arrival += line;
        QElapsedTimer t;
        t.start();
        w.Text1->setText(arrival);
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("%9d MB %10.1f %10.1f %12d\n", mb, ms, mb / (ms / 1000), w.Text2->length());
    }

    const int n = 20000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i)
        w.Text1->setText(line);
    const double s = t.nsecsElapsed() / 1e9;
    std::printf("%d small arrivals at the cap: %.0f arrivals/s, view %d bytes\n", n, n / s,
                w.Text4->length());
    return 0;
}
