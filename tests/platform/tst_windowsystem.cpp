// Whether a window can be opened, decided before Qt would abort: the plugins
// asked for against those installed, and the display variables; and how the
// window system is read from the command line and the environment.
#include "platform/system/windowsystem.h"

#include <QTest>

using platform::WindowSystem;

// Two table-driven tests and one check against the real installation. Qt Test runs each slot once
// for every row its _data twin adds. The problem rows fill a WindowSystem by hand, so their
// outcome does not depend on the machine, while the other two tests go through
// currentWindowSystem, which reads the process's environment.
class TstWindowSystem : public QObject {
    Q_OBJECT
private slots:
    void problem_data();
    void problem();
    void readFromArgumentsAndEnvironment_data();
    void readFromArgumentsAndEnvironment();
    void installedPluginsAreFound();
};

void TstWindowSystem::problem_data() {
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("problem"); // a word the line holds; empty: none

    const QStringList x11 = {"xcb", "offscreen", "minimal"};
    const QStringList both = x11 + QStringList{"wayland", "wayland-egl"};
    QTest::addRow("default, X11") << QStringList{} << ":0"
                                  << "" << x11 << "";
    QTest::addRow("default, Wayland") << QStringList{} << ""
                                      << "wayland-0" << both << "";
    // Plugins for both systems are there, so the line must name the display as what is lacking.
    QTest::addRow("default, no display") << QStringList{} << ""
                                         << "" << both << "no display";
    QTest::addRow("xcb, no display") << QStringList{"xcb"} << ""
                                     << "" << x11 << "no display";
    QTest::addRow("offscreen needs none") << QStringList{"offscreen"} << ""
                                          << "" << x11 << "";
    QTest::addRow("wayland missing") << QStringList{"wayland"} << ""
                                     << "wayland-0" << x11 << "qt6-wayland";
    // Plugin and display are both lacking here; the plugin is what the line must name.
    QTest::addRow("wayland missing, display or not") << QStringList{"wayland"} << ""
                                                     << "" << x11 << "qt6-wayland";
    QTest::addRow("unknown plugin") << QStringList{"nosuch"} << ":0"
                                    << "" << x11 << "\"nosuch\"";
    // One usable entry is enough: wayland is not installed, but xcb is and has display :0, so no
    // problem is reported.
    QTest::addRow("a list falls back to what is there") << QStringList{"wayland", "xcb"} << ":0"
                                                        << "" << x11 << "";
    QTest::addRow("a list with one that needs no display") << QStringList{"xcb", "offscreen"} << ""
                                                           << "" << x11 << "";
    // The quotes belong to the expected text: the line must hold the plugin's name in double
    // quotes.
    QTest::addRow("nothing installed at all") << QStringList{"xcb"} << ":0"
                                              << "" << QStringList{} << "\"xcb\"";
}

void TstWindowSystem::problem() {
    QFETCH(QStringList, requested);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QStringList, installed);
    QFETCH(QString, problem);
    // The braces fill the fields by position. display and wayland are both strings, so swapping
    // them would still compile.
    const QString line = platform::windowSystemProblem({requested, display, wayland, installed});
    // Every string contains the empty string, so a row that expects no problem needs its own
    // check.
    if (problem.isEmpty()) {
        QVERIFY2(line.isEmpty(), qPrintable(line));
    } else {
        QVERIFY2(line.contains(problem), qPrintable(line));
        QVERIFY(!line.contains(QLatin1Char('\n')));
    }
}

void TstWindowSystem::readFromArgumentsAndEnvironment_data() {
    QTest::addColumn<QByteArray>("env"); // QT_QPA_PLATFORM
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QString>("display");
    // The value is split at the semicolon, the options after the colon and the space are dropped,
    // and the name is lowercased: "Wayland:force-dpi=96; xcb" gives wayland, then xcb.
    QTest::addRow("environment list with options")
        << QByteArray("Wayland:force-dpi=96; xcb") << QStringList{} << QStringList{"wayland", "xcb"}
        << ":7";
    // The argument replaces the environment's list; the two are not merged.
    QTest::addRow("argument wins") << QByteArray("wayland") << QStringList{"-platform", "offscreen"}
                                   << QStringList{"offscreen"} << ":7";
    QTest::addRow("double dash, and -display")
        << QByteArray() << QStringList{"--platform", "xcb", "-display", ":3"} << QStringList{"xcb"}
        << ":3";
    // Nothing follows -platform, so it must count as not given, leaving the request empty.
    QTest::addRow("an option without its value")
        << QByteArray() << QStringList{"-platform"} << QStringList{} << ":7";
}

void TstWindowSystem::readFromArgumentsAndEnvironment() {
    QFETCH(QByteArray, env);
    QFETCH(QStringList, args);
    QFETCH(QStringList, requested);
    QFETCH(QString, display);
    const QByteArray oldPlatform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", env);
    // A fixed value, so that rows without -display expect :7 whatever the machine has set.
    qputenv("DISPLAY", ":7");
    std::vector<QByteArray> storage{"skimbrel"};
    for (const QString& a : args)
        storage.push_back(a.toLocal8Bit());
    // These pointers lead into storage, which must stay alive and unchanged until the call
    // returns. No null pointer ends the array, so the count passed is its only bound.
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    const WindowSystem ws = platform::currentWindowSystem(int(argv.size()), argv.data());
    // Put back before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the row's values set for later tests.
    qputenv("QT_QPA_PLATFORM", oldPlatform);
    qputenv("DISPLAY", oldDisplay);
    QCOMPARE(ws.requested, requested);
    QCOMPARE(ws.display, display);
}

// The plugins of this Qt, read from their files without loading them.
void TstWindowSystem::installedPluginsAreFound() {
    const WindowSystem ws = platform::currentWindowSystem(0, nullptr);
    QVERIFY2(ws.installed.contains(QStringLiteral("offscreen")),
             qPrintable(ws.installed.join(' ')));
    QVERIFY2(ws.installed.contains(QStringLiteral("xcb")), qPrintable(ws.installed.join(' ')));
}

// A guiless main creates a QCoreApplication, which loads no platform plugin, so these tests run
// without a display.
QTEST_GUILESS_MAIN(TstWindowSystem)
#include "tst_windowsystem.moc"
