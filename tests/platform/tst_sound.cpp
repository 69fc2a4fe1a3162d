// The sound adapters where they cannot be heard: no library, no sound
// server, no speech server. Each says why, and the bell says it once.
#include "platform/sound/desktopbell.h"
#include "platform/sound/eventsound.h"
#include "platform/sound/speech.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// libspeechd 0.11 does not free its report when no server answers; the
// sanitizer build's suppressions (tests/lsan.supp) name its spd_open2. The
// report comes from glibc's vasprintf, which keeps no frame pointer: only the
// slow unwinder reaches spd_open2's frame (asked under a sanitizer build;
// elsewhere nobody calls this).
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

class TstSound : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void missingLibrary();
    void noSoundServer();
    void bellSaysOnce();
    void speechWithoutLibrary();
    void speechWithoutServer();

private:
    QTemporaryDir dir;
};

void TstSound::initTestCase() {
    QVERIFY(dir.isValid());
    // Nothing of the machine's own: a sound server and a speech server at
    // addresses where none runs, and none started for the test.
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + dir.filePath("no-pulse")));
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(dir.filePath("client.conf")));
    QFile conf(dir.filePath("client.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("autospawn = no\n");
    conf.close();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

void TstSound::missingLibrary() {
    platform::EventSound sound(QStringLiteral("libcanberra-not-there.so.0"));
    const platform::EventSound::Result result = sound.play({QStringLiteral("bell")}, QString());
    QVERIFY(!result.played);
    QVERIFY(result.noLibrary);
    QVERIFY2(result.why.contains(QStringLiteral("libcanberra-not-there.so.0")),
             qPrintable(result.why));
}

void TstSound::noSoundServer() {
    platform::EventSound sound;
    const platform::EventSound::Result result =
        sound.play(platform::DesktopBell::eventIds(), QStringLiteral("test"));
    if (result.noLibrary)
        QSKIP("libcanberra missing (scripts/setup.sh installs it)");
    QVERIFY(!result.played);
    QVERIFY2(result.why.startsWith(QStringLiteral("no sound server answered: ")),
             qPrintable(result.why));
    // Tried again, it fails again, the same way.
    QCOMPARE(sound.play(platform::DesktopBell::eventIds(), QString()).why, result.why);
}

void TstSound::bellSaysOnce() {
    QStringList lines;
    platform::DesktopBell bell(
        [&](const QString& line) { lines << line; },
        std::make_unique<platform::EventSound>(QStringLiteral("libcanberra-not-there.so.0")));
    for (int i = 0; i < 3; ++i)
        bell.ring();
    QCOMPARE(lines.size(), 1);
    // No X bell to ring instead on this platform.
    QVERIFY2(lines[0].startsWith(QStringLiteral("--bell: no sound could be played (libcanberra "
                                                "could not be loaded: ")),
             qPrintable(lines[0]));
    QVERIFY2(!lines[0].contains(QStringLiteral("X bell")), qPrintable(lines[0]));
}

void TstSound::speechWithoutLibrary() {
    platform::Speech speech(QStringLiteral("tst_sound"),
                            QStringLiteral("libspeechd-not-there.so.2"));
    QSignalSpy done(&speech, &platform::Speech::done);
    speech.connectNow();
    speech.say(QStringLiteral("one"));
    speech.say(QStringLiteral("two"));
    QTRY_COMPARE(done.size(), 3);
    for (const auto& args : done) {
        const QString why = args.at(0).toString();
        QVERIFY2(why.startsWith(QStringLiteral("libspeechd could not be loaded: ")),
                 qPrintable(why));
        QVERIFY(why.contains(QStringLiteral("libspeechd-not-there.so.2")));
    }
}

// The address names a socket where no server listens, and one that the
// speech server would not take: it is not started either.
void TstSound::speechWithoutServer() {
    qputenv("SPEECHD_ADDRESS", QFile::encodeName("unix_socket:" + dir.filePath("no-speechd")));
    platform::Speech speech(QStringLiteral("tst_sound"));
    QSignalSpy done(&speech, &platform::Speech::done);
    speech.say(QStringLiteral("K, 1, Z, Z heard"));
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    const QString why = done.at(0).at(0).toString();
    if (why.startsWith(QStringLiteral("libspeechd could not be loaded")))
        QSKIP("libspeechd missing (scripts/setup.sh installs it)");
    QVERIFY2(why.startsWith(QStringLiteral("speech-dispatcher did not answer: ")), qPrintable(why));
    QVERIFY2(!why.contains(QLatin1Char('\n')), qPrintable(why));
}

QTEST_MAIN(TstSound)
#include "tst_sound.moc"
