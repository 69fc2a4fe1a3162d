// The real main window as a link client, for the end-to-end figures: it
// starts as the program does (settings, host font, host link) from a station
// directory of its own, watches the benchmark traffic's text and reports
// what reached it through the link box's public change signal.
//   --count N [--latency]  JSON line after N arrivals (loss, order, rate;
//                          with --latency the time from an update's writing
//                          to the start of the visible view's next paint)
//   --idle active|inactive linked and watching, doing nothing, until killed
//                          (inactive: another window is active, or else this
//                          one is minimised)
//   --rss N                N shown arrivals straight into the link box; the
//                          resident memory after 10,000 and after all
// Common: --font PATH (tolvane.fon for the station), --idle-limit SECONDS.
// Prints "ready" once linked and watching.
#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"
#include "platform/graphics/paintthreads.h"
#include "platform/system/endprogram.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/messagebox.h"
#include "platform/widgets/textbox.h"
#include "traffic.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

void printJson(const QJsonObject& o) {
    std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

qint64 residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sees every paint of one view (and of whatever widgets draw it).
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* view, std::function<void()> painted) : painted_(std::move(painted)) {
        view->installEventFilter(this);
        for (QWidget* child : view->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted_();
        return false;
    }

private:
    std::function<void()> painted_;
};

int runRss(qint64 count) {
    monitor::frmfilt w;
    w.show();
    w.Text3->setText(QString::fromLatin1(bench::kTrafficWatch));
    w.setPressed();
    QApplication::processEvents();
    qint64 base = -1;
    const int64_t start = bench::monotonicNs();
    for (qint64 i = 1; i <= count; ++i) {
        w.Text1->setText(bench::trafficLine(i, 0) + '\r');
        if (i % 100 == 0)
            QApplication::processEvents(); // drawing as the event loop would
        if (i == std::min<qint64>(10000, count))
            base = residentKb();
    }
    QApplication::processEvents();
    QJsonObject o;
    o["arrivals"] = double(count);
    o["rss_base_kb"] = double(base);
    o["rss_end_kb"] = double(residentKb());
    o["seconds"] = double(bench::monotonicNs() - start) / 1e9;
    printJson(o);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    platform::keepPaintingOnOneHelperThread();
    qint64 count = 0, rss = 0;
    bool latency = false;
    QString idle, font;
    int idleLimit = 10;
    const QStringList a = app.arguments();
    for (int i = 1; i < a.size(); ++i) {
        const QString next = i + 1 < a.size() ? a[i + 1] : QString();
        if (a[i] == QLatin1String("--count"))
            count = next.toLongLong(), ++i;
        else if (a[i] == QLatin1String("--rss"))
            rss = next.toLongLong(), ++i;
        else if (a[i] == QLatin1String("--idle"))
            idle = next, ++i;
        else if (a[i] == QLatin1String("--font"))
            font = next, ++i;
        else if (a[i] == QLatin1String("--idle-limit"))
            idleLimit = next.toInt(), ++i;
        else if (a[i] == QLatin1String("--latency"))
            latency = true;
    }
    if (rss > 0)
        return runRss(rss);

    QTemporaryDir station;
    platform::setProgramDirectoryForTesting(station.path());
    {
        QFile ini(station.filePath(QStringLiteral("skimbrel.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return 1;
        ini.write("TOP=2670\r\nLEFT=2010\r\nHEIGHT=3405\r\nWIDTH=7455\r\nWORD_WRAP=TRUE\r\n"
                  "FONT_SIZE=\r\n");
    }
    if (!font.isEmpty())
        QFile::copy(font, station.filePath(QStringLiteral("tolvane.fon")));
    platform::setMessageHandlerForTesting([](QWidget*, const QString& text, const QString&) {
        std::fprintf(stderr, "bench_window: %s\n", qPrintable(text));
    });
    platform::setEndProgramHandlerForTesting([](int code) { std::exit(code ? code : 1); });

    monitor::frmfilt w;
    if (!w.load())
        return 1;
    w.Text3->setText(QString::fromLatin1(bench::kTrafficWatch));
    w.setPressed();

    bench::ArrivalLog log;
    log.keepLatency(false);
    std::vector<int64_t> pending; // stamps of shown arrivals not yet painted
    bool done = false;
    auto finish = [&] {
        if (done)
            return;
        done = true;
        QJsonObject o = log.report(count);
        o["rss_kb"] = double(residentKb());
        printJson(o);
        QCoreApplication::exit(0);
    };
    platform::TextBox* visible = w.Text4->isVisible() ? w.Text4 : w.Text2;
    PaintWatch paints(visible, [&] {
        const int64_t now = bench::monotonicNs();
        for (const int64_t stamp : pending)
            log.addLatency(double(now - stamp) / 1e6);
        pending.clear();
        if (count > 0 && log.received() >= count)
            finish();
    });
    // Connected after the window's own handler: runs once the arrival is in
    // both views.
    QObject::connect(w.Text1, &platform::LinkBox::changed, &app, [&] {
        const QByteArray& text = w.Text1->text();
        const bench::TrafficFields f = bench::parseTraffic(text);
        log.add(f, bench::monotonicNs());
        if (latency && text.contains(bench::kTrafficWatch))
            pending.push_back(f.stampNs);
        if (count > 0 && log.received() >= count) {
            if (!latency)
                finish();
            else
                QTimer::singleShot(1000, &app, finish); // the last paint, or give up
        }
    });

    // Active: the window has the focus, its input box the caret. Inactive:
    // another window has it. A window manager may take a moment to agree.
    QWidget other;
    auto isActive = [&w] { return QApplication::activeWindow() == &w; };
    const bool wantActive = idle != QLatin1String("inactive");
    if (!wantActive) {
        other.setWindowTitle(QStringLiteral("another window"));
        other.resize(200, 100);
        other.show();
    }
    const int64_t until = bench::monotonicNs() + 3'000'000'000;
    while (isActive() != wantActive && bench::monotonicNs() < until) {
        if (wantActive)
            w.activateWindow();
        else
            other.activateWindow();
        QApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(50);
    }
    if (!wantActive && isActive()) {
        // A window manager that keeps the focus where it is: minimised, the
        // window is not active either.
        w.showMinimized();
        while (isActive() && bench::monotonicNs() < until + 3'000'000'000)
            QApplication::processEvents(QEventLoop::AllEvents, 100);
    }
    if (wantActive)
        w.Text3->setFocus();
    QApplication::processEvents();
    std::printf("ready %s\n", isActive() ? "active" : "inactive");
    std::fflush(stdout);

    if (count > 0) {
        auto* idleTimer = new QTimer(&app);
        // The counters live in the handler: it runs long after this block.
        QObject::connect(idleTimer, &QTimer::timeout, &app,
                         [&, seen = qint64(0), ticks = 0]() mutable {
                             ticks = log.received() == seen ? ticks + 1 : 0;
                             seen = log.received();
                             if (ticks >= idleLimit * 2)
                                 finish();
                         });
        idleTimer->start(500);
    }
    return app.exec();
}
