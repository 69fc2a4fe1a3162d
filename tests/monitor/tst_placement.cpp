// Where the main window and its dialogs come up: a saved rectangle off the
// screen is brought onto it, one on the screen is kept to the pixel, and
// what the exit writes is where the window was; every dialog is the main
// window's transient, so that a compositor that places windows itself puts
// it over the main window.
#include "fixture_window.h"

#include "monitor/commands.h"
#include "monitor/settingsfile.h"
#include "platform/widgets/saveasdialog.h"

#include <QFileDialog>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {

QByteArray settings(int top, int left, int height, int width) {
    return QStringLiteral(
               "TOP=%1\r\nLEFT=%2\r\nHEIGHT=%3\r\nWIDTH=%4\r\nWORD_WRAP=TRUE\r\nFONT_SIZE=12\r\n")
        .arg(top)
        .arg(left)
        .arg(height)
        .arg(width)
        .toLatin1();
}

} // namespace

class TstPlacement : public QObject {
    Q_OBJECT
private slots:
    void restoredOnScreen_data();
    void restoredOnScreen();
    void dialogsOverTheMainWindow_data();
    void dialogsOverTheMainWindow();
};

void TstPlacement::restoredOnScreen_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRect>("restored"); // outer, in pixels at 15 twips a pixel

    // The offscreen platform's one screen is 800 x 800 pixels.
    QTest::addRow("on the screen, kept")
        << settings(1500, 750, 3405, 7455) << QRect(50, 100, 497, 227);
    QTest::addRow("against the far corner, kept")
        << settings(8595, 4545, 3405, 7455) << QRect(303, 573, 497, 227);
    QTest::addRow("a sliver at the right")
        << settings(1500, 9000, 3405, 7455) << QRect(303, 100, 497, 227);
    QTest::addRow("wholly off, far away")
        << settings(60000, 90000, 3405, 7455) << QRect(303, 573, 497, 227);
    QTest::addRow("above and left of the screen")
        << settings(-3000, -1500, 3405, 7455) << QRect(0, 0, 497, 227);
    QTest::addRow("wider than the screen")
        << settings(1500, 750, 3405, 15000) << QRect(0, 100, 800, 227);
}

void TstPlacement::restoredOnScreen() {
    QFETCH(QByteArray, file);
    QFETCH(QRect, restored);
    WindowFixture fx;
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    fx.writeFile(fx.iniPath(), file);
    auto w = fx.makeWindow();
    QVERIFY(monitor::ReadSettingsFile(*w));
    w->keepOnScreen();

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(!w->windowHandle()->frameMargins().isNull());
    QTRY_COMPARE(w->frameGeometry(), restored);

    w->close(); // the exit path writes where the window was
    QCOMPARE(WindowFixture::readFile(fx.iniPath()),
             settings(restored.y() * 15, restored.x() * 15, restored.height() * 15,
                      restored.width() * 15));
}

void TstPlacement::dialogsOverTheMainWindow_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addRow("help window") << "help";
    QTest::addRow("font size dialog") << "font";
    QTest::addRow("Save To File") << "capture";
    QTest::addRow("message box") << "message";
}

void TstPlacement::dialogsOverTheMainWindow() {
    QFETCH(QString, dialog);
    WindowFixture fx;
    fx.writeFile(fx.iniPath(), settings(1500, 750, 3405, 7455));
    auto w = fx.makeWindow();
    QVERIFY(monitor::ReadSettingsFile(*w));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    QWindow* transientOf = nullptr;
    bool seen = false;
    // A modal dialog runs its own loop: it is looked at from inside it.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->isVisible())
            return;
        seen = true;
        transientOf = modal->windowHandle()->transientParent();
        modal->close();
    });
    if (dialog == QLatin1String("capture")) {
        platform::setSaveAsHandlerForTesting([&](QFileDialog& d) {
            d.show();
            seen = true;
            transientOf = d.windowHandle() ? d.windowHandle()->transientParent() : nullptr;
            return int(QDialog::Rejected);
        });
        monitor::cmdCapt(*w);
        platform::setSaveAsHandlerForTesting({});
    } else if (dialog == QLatin1String("message")) {
        QWidget* parent = nullptr;
        platform::setMessageHandlerForTesting(
            [&](QWidget* p, const QString&, const QString&) { parent = p; });
        // A capture that cannot be written is told in a message box.
        platform::setSaveAsHandlerForTesting([&](QFileDialog& d) {
            d.selectFile(fx.path(QStringLiteral("no/such/folder/x.txt")));
            return int(QDialog::Accepted);
        });
        monitor::cmdCapt(*w);
        platform::setSaveAsHandlerForTesting({});
        QCOMPARE(parent, w.get());
        seen = true;
        transientOf = w->windowHandle();
    } else {
        look.start();
        if (dialog == QLatin1String("help"))
            monitor::cmdHelp(*w);
        else
            monitor::cmdFont(*w);
        look.stop();
    }
    QVERIFY(seen);
    QCOMPARE(transientOf, w->windowHandle());
}

QTEST_MAIN(TstPlacement)
#include "tst_placement.moc"
