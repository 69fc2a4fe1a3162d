// The main window's hits told as desktop notifications and the bell, against
// a notification service on the private session bus that records what it is
// asked and answers as the test says.
#include "fixture_window.h"
#include "monitor/notificationsender.h"
#include "monitor/notifier.h"
#include "platform/widgets/linkbox.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// The same string is the bus name and the interface name, so calls and signals below pass it in
// both places.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Stands in for the desktop's notification daemon. QtDBus exports its slots under the interface
// named in Q_CLASSINFO, which has to equal kService or the program's calls would find no such
// method. Each Notify is recorded first and answered afterwards, so a test can see a call whose
// answer is still held back.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        // Zero asks for a new notification; any other value is the id of the one to replace.
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    explicit NotificationService(const QDBusConnection& bus) : bus_(bus) {}

    QList<Call> calls;
    // "body-markup" is left out here, so bodies arrive unescaped unless a test puts another list
    // in place.
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    bool holdReplies = false;
    bool failing = false;
    // Finished replies in the order their calls came, filled only while holdReplies is set.
    QList<QDBusMessage> held;

    // Clears the flag first, so calls that the released answers set off are answered at once and
    // not held in turn.
    void release() {
        holdReplies = false;
        for (const QDBusMessage& m : std::as_const(held))
            bus_.send(m);
        held.clear();
    }
    // The arguments must have the exact D-Bus types the program subscribed to, which is why
    // callers write ids as 7u and not 7.
    void emitSignal(const QString& name, const QVariantList& args) {
        QDBusMessage s = QDBusMessage::createSignal(kPath, kService, name);
        s.setArguments(args);
        bus_.send(s);
    }

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // QtDBus fills in the trailing QDBusMessage itself; it is not part of the method's D-Bus
    // signature. The unnamed string is accepted to keep that signature but is not recorded.
    uint Notify(const QString& appName, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout, const QDBusMessage& message) {
        calls.append({appName, replaces, summary, body, actions, hints, timeout});
        // Tells QtDBus not to turn the return value into a reply. Without it the caller would be
        // answered 0 at once, and neither a held nor a failing answer could be played.
        message.setDelayedReply(true);
        // The reply is fixed when the call arrives, so changing failing later does not alter a
        // held or sent answer. A new notification takes the next id, an update gets back the id it
        // named, and a refused call uses up no id: new, update of 7, new gives 7, 7, 8.
        const QDBusMessage reply =
            failing ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                               QStringLiteral("refused"))
                    : message.createReply(replaces ? replaces : nextId_++);
        if (holdReplies)
            held.append(reply);
        else
            bus_.send(reply);
        return 0;
    }

private:
    QDBusConnection bus_;
    // The tests spell out 7 and 8 as the first two ids, so changing this start value means
    // changing their expected strings.
    uint nextId_ = 7;
};

// Listens on the program's own connection, so a test can tell that a signal has been delivered
// there even when the program is expected to ignore it.
class ActionCounter : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    // Connected by its text in SLOT(), so the name and parameter types must match that string; a
    // mismatch shows only at run time.
    void invoked(uint, const QString&) { ++count; }
};

// "new: BODY" or "update N: BODY".
QString describe(const NotificationService::Call& c) {
    return (c.replaces ? QStringLiteral("update %1: ").arg(c.replaces) : QStringLiteral("new: ")) +
           c.body;
}

} // namespace

// QtTest runs init() and cleanup() around every test function and every data row, so each row gets
// a fresh service with ids from 7, a fresh window and a clock at 0. A slot ending in _data feeds
// the slot of the same name without that ending.
class TstNotifier : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void tells_data();
    void tells();
    void notificationForm();
    void soundHints_data();
    void soundHints();
    void speaksAtTheBellsMoments();
    void speaksTheCallsignHeard();
    void summaryOfAnsiWatch();
    void bodyMarkup_data();
    void bodyMarkup();
    void bodyNamesTheLineOfTheMatch();
    void burstWhileAnswerPending();
    void defaultActionActivates();
    void activationTokenGoesWithItsAction();
    void failureIsOneStatusLine();
    void linkState_data();
    void linkState();

private:
    // A watch for text on a window that is not active.
    void watch(const QByteArray& text);
    // Replaces any earlier Notifier. The arguments are the program's three alert options, in the
    // order of monitor::Alerts.
    void notifier(bool notify, bool bell, bool speak = false);
    // Puts the bytes into the link box as an arrival, so a hit passes through the window's own
    // watch before the Notifier hears of it.
    void hit(const QByteArray& arrival) { window->Text1->setText(arrival); }
    // No window of the program active, as when the operator is elsewhere.
    void leaveProgram();
    // Every call made so far on the program's connection has reached the service.
    void barrier();

    // A placeholder until initTestCase() assigns the real connection.
    QDBusConnection serviceBus{QString()};
    std::unique_ptr<NotificationService> service;
    std::unique_ptr<WindowFixture> fixture;
    std::unique_ptr<monitor::frmfilt> window;
    std::unique_ptr<monitor::Notifier> told;
    // The Notifier's clock in milliseconds. It moves only when a test sets it, so 30 second
    // periods are crossed without waiting.
    std::int64_t now = 0;
    int bells = 0;
    // Texts handed to the speech callback, in order; nothing is played.
    QStringList said;
};

void TstNotifier::initTestCase() {
    // A named connection is separate from QDBusConnection::sessionBus(), which the program uses,
    // so the two sides talk over the bus as two programs would.
    serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                               QStringLiteral("notification-service"));
    QVERIFY(serviceBus.isConnected());
}

void TstNotifier::init() {
    service = std::make_unique<NotificationService>(serviceBus);
    // The object is exported before the name is claimed, so whoever finds the name also finds the
    // object behind it.
    QVERIFY(serviceBus.registerObject(kPath, service.get(), QDBusConnection::ExportAllSlots));
    QVERIFY(serviceBus.registerService(kService));
    fixture = std::make_unique<WindowFixture>();
    window = fixture->makeWindow();
    now = 0;
    bells = 0;
    said.clear();
}

// Takes things down in the reverse of their use: the Notifier refers to the window, so it goes
// first, and the service object is taken off the bus before it is deleted.
void TstNotifier::cleanup() {
    told.reset();
    window.reset();
    fixture.reset();
    serviceBus.unregisterService(kService);
    serviceBus.unregisterObject(kPath);
    service.reset();
}

// Enters the text and presses the button, then checks that the window took it byte for byte. A
// failed QCOMPARE in a helper marks the test as failed but returns only from the helper.
void TstNotifier::watch(const QByteArray& text) {
    window->Text3->setText(QString::fromLatin1(text));
    window->setPressed();
    QCOMPARE(window->state.WatchText, text);
}

// The clock is passed as a function, not a value, so a later change of now is seen by the same
// Notifier. All three lambdas capture this, so they must not outlive the test object.
void TstNotifier::notifier(bool notify, bool bell, bool speak) {
    told = std::make_unique<monitor::Notifier>(
        *window, monitor::Alerts{notify, bell, speak}, [this] { return now; }, [this] { ++bells; },
        [this](const QString& text) { said << text; });
}

void TstNotifier::leaveProgram() {
    // Tests that never showed the window usually end here.
    if (!QApplication::activeWindow())
        return;
    // Activity is first moved to a throwaway widget, which is then hidden. Both changes come from
    // the window system with a delay, so each is waited for; a hit sent too early would still find
    // the window active.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.hide();
    QTRY_VERIFY(!QApplication::activeWindow());
}

void TstNotifier::barrier() {
    // Messages from one connection to one receiver keep their order, so once this answer is back,
    // every Notify sent earlier has been recorded. The service lives in this same thread, so the
    // wait has to keep the event loop running; a plain blocking call would keep its slot from
    // being called. Updates the program is still holding back are not covered.
    const QDBusMessage ping = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kService, kPath, kService,
                                       QStringLiteral("GetCapabilities")),
        QDBus::BlockWithGui);
    QCOMPARE(ping.type(), QDBusMessage::ReplyMessage);
}

void TstNotifier::tells_data() {
    // Each hit is "seconds" (no window of the program active) or "seconds a".
    QTest::addColumn<bool>("notify");
    QTest::addColumn<bool>("bell");
    QTest::addColumn<QStringList>("hits");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("rings");
    // The hits at 0, 1 and 29 s share one period; 30 s opens the next, and 31 s updates that one.
    // The number in each body is the index of the hit, not its second.
    const QStringList burst{"0", "1", "29", "30", "31"};
    const QStringList told{"new: Q1ABC 0", "update 7: Q1ABC 1\n(2 hits)",
                           "update 7: Q1ABC 2\n(3 hits)", "new: Q1ABC 3",
                           "update 8: Q1ABC 4\n(2 hits)"};
    QTest::addRow("--notify") << true << false << burst << told << 0;
    // Five hits but two rings, at 0 s and 30 s, the first hit of each period.
    QTest::addRow("--bell: once per period, no bus")
        << false << true << burst << QStringList{} << 2;
    QTest::addRow("both") << true << true << burst << told << 2;
    QTest::addRow("no options: nothing") << false << false << burst << QStringList{} << 0;
    QTest::addRow("active: nothing")
        << true << true << QStringList{"0 a", "5 a", "40 a"} << QStringList{} << 0;
    // The second call shows index 2 but counts 2 hits, because hit 1 fell while the window was
    // active. The bell rings once, as 10 s is still in the first period.
    QTest::addRow("hits while active are not counted")
        << true << true << QStringList{"0", "5 a", "10"}
        << QStringList{"new: Q1ABC 0", "update 7: Q1ABC 2\n(2 hits)"} << 1;
}

void TstNotifier::tells() {
    QFETCH(bool, notify);
    QFETCH(bool, bell);
    QFETCH(QStringList, hits);
    QFETCH(QStringList, calls);
    QFETCH(int, rings);
    watch("Q1ABC");
    notifier(notify, bell);
    for (int i = 0; i < hits.size(); ++i) {
        const QStringList parts = hits[i].split(QLatin1Char(' '));
        // Rows give seconds, the clock runs in milliseconds.
        now = parts[0].toLongLong() * 1000;
        // The state of the window is settled before the hit is sent, since whether the hit is told
        // depends on it.
        if (parts.size() > 1) {
            window->show();
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        } else {
            leaveProgram();
        }
        const qsizetype before = service->calls.size();
        hit("Q1ABC " + QByteArray::number(i) + "\r");
        // Each hit told is one call, made before the next hit comes.
        if (notify && parts.size() == 1)
            QTRY_COMPARE(service->calls.size(), before + 1);
    }
    // Lets any surplus call arrive before the list is compared; in the rows that expect no calls
    // this is what makes an empty list mean something.
    barrier();
    QStringList got;
    for (const auto& c : std::as_const(service->calls))
        got << describe(c);
    QCOMPARE(got, calls);
    QCOMPARE(bells, rings);
}

void TstNotifier::notificationForm() {
    watch("Q1ABC");
    notifier(true, false);
    // Covers several rules in one arrival: the leading line end is skipped, \x01 is dropped, 0x80
    // and 0xE9 are decoded as Windows-1252, and the second line is left out because the match is
    // already on the first.
    hit("\r\nfm Q1ABC to APRS\x01 \x80\xe9\rsecond line\r");
    QTRY_COMPARE(service->calls.size(), 1);
    const auto& c = service->calls.first();
    QCOMPARE(c.appName, QStringLiteral("Skimbrel"));
    QCOMPARE(c.summary, QStringLiteral("Skimbrel: 'Q1ABC' heard"));
    QCOMPARE(c.body, QString::fromUtf8("fm Q1ABC to APRS \u20ac\u00e9"));
    // Actions travel as pairs of key and label, so two strings are one action.
    QCOMPARE(c.actions.size(), 2);
    QCOMPARE(c.actions.first(), QStringLiteral("default"));
    QCOMPARE(c.timeout, -1);
    QCOMPARE(c.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("org.skimbrel.Skimbrel"));
    // The program icon travels as image data: 32 x 32 RGBA.
    const QVariant image = c.hints.value(QStringLiteral("image-data"));
    // QtDBus leaves a structure inside a variant undecoded, as a QDBusArgument. The fields must
    // then be read in the order and with the types in which they were sent.
    QVERIFY(image.canConvert<QDBusArgument>());
    const QDBusArgument arg = image.value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray data;
    arg.beginStructure();
    arg >> width >> height >> stride >> alpha >> bits >> channels >> data;
    arg.endStructure();
    QCOMPARE(width, 32);
    QCOMPARE(height, 32);
    // Four channels of 8 bits make 4 bytes a pixel, so a row is 32 * 4 = 128 bytes and the whole
    // image 32 * 128 = 4096.
    QCOMPARE(stride, 128);
    QVERIFY(alpha);
    QCOMPARE(bits, 8);
    QCOMPARE(channels, 4);
    QCOMPARE(data.size(), 32 * 128);
}

// A new hit's notification asks the server for the sound theme's event, but
// not when the bell plays it; an update is never sounded.
void TstNotifier::soundHints_data() {
    QTest::addColumn<bool>("bell");
    QTest::addRow("--notify") << false;
    QTest::addRow("--notify --bell") << true;
}

void TstNotifier::soundHints() {
    QFETCH(bool, bell);
    watch("Q1ABC");
    notifier(true, bell);
    leaveProgram();
    hit("Q1ABC 1\r");
    QTRY_COMPARE(service->calls.size(), 1);
    // One second later is the same period, so the second hit becomes an update.
    now = 1000;
    hit("Q1ABC 2\r");
    QTRY_COMPARE(service->calls.size(), 2);
    const QVariantMap first = service->calls[0].hints;
    QCOMPARE(first.value(QStringLiteral("sound-name")).toString(),
             QStringLiteral("message-new-instant"));
    // The hint is missing altogether without the bell, not present as false.
    QCOMPARE(first.contains(QStringLiteral("suppress-sound")), bell);
    if (bell)
        QCOMPARE(first.value(QStringLiteral("suppress-sound")).toBool(), true);
    const QVariantMap update = service->calls[1].hints;
    QVERIFY(!update.contains(QStringLiteral("sound-name")));
    QCOMPARE(update.value(QStringLiteral("suppress-sound")).toBool(), true);
    // The update does not ring again.
    QCOMPARE(bells, bell ? 1 : 0);
}

// Once per period, as the bell rings, and not while the window is active.
void TstNotifier::speaksAtTheBellsMoments() {
    watch("Q1ABC-7");
    notifier(false, false, true);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    hit("Q1ABC-7 while active\r");
    // Speech is called directly from within the hit, so it needs no waiting as the bus calls do.
    QCOMPARE(said, QStringList{});
    leaveProgram();
    const QString spoken = QStringLiteral("Q, 1, A, B, C, dash 7 heard");
    // Spoken at 1, 31 and 61 s; 30 s is only 29 s after the period began. Had the hit at 0 s, with
    // the window active, started a period, only 30 and 61 s would be spoken.
    for (const int second : {1, 2, 30, 31, 61}) {
        now = second * 1000;
        hit("Q1ABC-7 " + QByteArray::number(second) + "\r");
    }
    QCOMPARE(said, QStringList({spoken, spoken, spoken}));
    QCOMPARE(bells, 0);
}

// A callsign watch says the callsign of its list that was heard, as it stood.
void TstNotifier::speaksTheCallsignHeard() {
    // The watch is now a list of two callsigns. The arrival holds the second one in lower case
    // with -9 after it, and still matches; it is spoken with its own suffix and in capitals.
    window->filter.setMatch(monitor::WatchMatch::Callsign);
    watch("K1ZZ Q1ABC");
    notifier(false, false, true);
    leaveProgram();
    hit("fm q1abc-9 to APRS ctl UI^\r");
    QCOMPARE(said, QStringList{QStringLiteral("Q, 1, A, B, C, dash 9 heard")});
}

void TstNotifier::summaryOfAnsiWatch() {
    // watch() is not used here: it reads its bytes as Latin-1, where 0x80 is not the euro sign.
    // The window itself turns the typed characters into the Windows-1252 bytes checked below.
    window->Text3->setText(QString::fromUtf8("\u20ac\u00c4 1"));
    window->setPressed();
    QCOMPARE(window->state.WatchText, QByteArray("\x80\xc4 1"));
    notifier(true, false);
    hit("x \x80\xc4 1\r");
    QTRY_COMPARE(service->calls.size(), 1);
    QCOMPARE(service->calls.first().summary, QString::fromUtf8("Skimbrel: '\u20ac\u00c4 1' heard"));
}

void TstNotifier::bodyMarkup_data() {
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");
    QTest::addRow("service reads markup")
        << QStringList{"body", "body-markup"} << QStringLiteral("A&amp;B &lt;CR&gt; x");
    QTest::addRow("service shows plain text")
        << QStringList{"body"} << QStringLiteral("A&B <CR> x");
}

void TstNotifier::bodyMarkup() {
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    // Set before the Notifier exists, so it gets this row's list however early it asks.
    service->capabilities = capabilities;
    watch("A&B");
    notifier(true, false);
    hit("A&B <CR> x\r");
    QTRY_COMPARE(service->calls.size(), 1);
    QCOMPARE(service->calls.first().body, body);
    // The summary is plain text by the protocol.
    QCOMPARE(service->calls.first().summary, QStringLiteral("Skimbrel: 'A&B' heard"));
}

// The frame header first, then the line that holds the watched text, both
// as the service takes them; the count of a burst still comes last.
void TstNotifier::bodyNamesTheLineOfTheMatch() {
    service->capabilities = QStringList{"body", "body-markup"};
    watch("Q1ABC");
    notifier(true, false);
    // The match is on the second line, so the body has both. The markup characters become
    // entities, and \x01 is dropped from the end.
    hit("fm Q6NOD-7 to Q4JKL ctl I10^ pid F0\rQ1ABC de Q4JKL <ack>\x01\r");
    QTRY_COMPARE(service->calls.size(), 1);
    QCOMPARE(service->calls[0].body,
             QStringLiteral("fm Q6NOD-7 to Q4JKL ctl I10^ pid F0\nQ1ABC de Q4JKL &lt;ack&gt;"));
    now = 1000;
    // Here the header itself holds the text, so the second line is not added although it matches
    // too.
    hit("fm Q1ABC to Q4JKL ctl I10^ pid F0\r\nQ1ABC again\r");
    QTRY_COMPARE(service->calls.size(), 2);
    QCOMPARE(service->calls[1].body, QStringLiteral("fm Q1ABC to Q4JKL ctl I10^ pid F0\n(2 hits)"));
}

void TstNotifier::burstWhileAnswerPending() {
    watch("Q1ABC");
    notifier(true, false);
    // Without the answer the program has no id to name, so it cannot yet send an update.
    service->holdReplies = true;
    hit("Q1ABC 1\r");
    QTRY_COMPARE(service->calls.size(), 1);
    for (int i = 2; i <= 4; ++i) {
        now = i * 1000;
        hit("Q1ABC " + QByteArray::number(i) + "\r");
    }
    // Works while Notify answers are held, because GetCapabilities is answered at once.
    barrier();
    QCOMPARE(service->calls.size(), 1); // the rest wait for its answer
    service->release();
    QTRY_COMPARE(service->calls.size(), 2);
    // Gives a second waiting update the chance to show itself; the count of 2 would otherwise pass
    // too early.
    barrier();
    QCOMPARE(service->calls.size(), 2); // only the newest of the waiting ones
    QCOMPARE(describe(service->calls[0]), QStringLiteral("new: Q1ABC 1"));
    // Hits 2 and 3 are never sent but still counted, hence 4 hits.
    QCOMPARE(describe(service->calls[1]), QStringLiteral("update 7: Q1ABC 4\n(4 hits)"));
}

void TstNotifier::defaultActionActivates() {
    watch("Q1ABC");
    notifier(true, false);
    window->show();
    leaveProgram();
    hit("Q1ABC\r");
    QTRY_COMPARE(service->calls.size(), 1);
    // The call is recorded before its answer reaches the program. The answer with id 7 is sent
    // ahead of the ping's, so after this the signals below can be matched to that id.
    barrier();
    QSignalSpy activated(told->sender(), &monitor::NotificationSender::activated);
    // Another program's notification, and another action of ours, do not;
    // signals come in order, so these are handled before the last one.
    service->emitSignal(QStringLiteral("ActionInvoked"), {99u, QStringLiteral("default")});
    service->emitSignal(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("other")});
    service->emitSignal(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("default")});
    QTRY_COMPARE(activated.size(), 1);
    QTRY_VERIFY(window->isActiveWindow());
    // Once closed, the notification is not ours to act on. The test hears the
    // same signals on the program's connection, in the same dispatch.
    ActionCounter heard;
    // Without this the check for no further activation could pass simply because the signal had
    // not come yet.
    QVERIFY(QDBusConnection::sessionBus().connect(kService, kPath, kService,
                                                  QStringLiteral("ActionInvoked"), &heard,
                                                  SLOT(invoked(uint, QString))));
    service->emitSignal(QStringLiteral("NotificationClosed"), {7u, 2u});
    service->emitSignal(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("default")});
    QTRY_COMPARE(heard.count, 1);
    QCOMPARE(activated.size(), 1);
    // An update still names it: the service shows it again under its id.
    now = 5000;
    leaveProgram();
    hit("Q1ABC again\r");
    QTRY_COMPARE(service->calls.size(), 2);
    QCOMPARE(describe(service->calls[1]), QStringLiteral("update 7: Q1ABC again\n(2 hits)"));
}

// The token that a service sends just before the action goes with it, once;
// one sent for another program's notification does not.
void TstNotifier::activationTokenGoesWithItsAction() {
    watch("Q1ABC");
    notifier(true, false);
    leaveProgram();
    hit("Q1ABC\r");
    QTRY_COMPARE(service->calls.size(), 1);
    barrier();
    QSignalSpy activated(told->sender(), &monitor::NotificationSender::activated);
    // The token for 99 must not stick to the next action, so the first activation carries none.
    // The token for 7 goes to the second, and the third finds it spent.
    service->emitSignal(QStringLiteral("ActivationToken"), {99u, QStringLiteral("theirs")});
    service->emitSignal(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("default")});
    service->emitSignal(QStringLiteral("ActivationToken"), {7u, QStringLiteral("ours")});
    service->emitSignal(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("default")});
    service->emitSignal(QStringLiteral("ActionInvoked"), {7u, QStringLiteral("default")});
    QTRY_COMPARE(activated.size(), 3);
    QCOMPARE(activated[0].first().toString(), QString());
    QCOMPARE(activated[1].first().toString(), QStringLiteral("ours"));
    QCOMPARE(activated[2].first().toString(), QString()); // used up
}

void TstNotifier::failureIsOneStatusLine() {
    watch("Q1ABC");
    notifier(true, false);
    QSignalSpy status(told->sender(), &monitor::NotificationSender::status);
    service->failing = true;
    hit("Q1ABC 1\r");
    QTRY_COMPARE(status.size(), 1);
    QVERIFY(status.first().first().toString().contains(QStringLiteral("notification")));
    // The clock stays at 0, so all four hits lie in one period, and every further call comes from
    // the failures and answers alone.
    hit("Q1ABC 2\r");
    QTRY_COMPARE(service->calls.size(), 2);
    // The refusal of hit 2 was built when its call was recorded, so this changes only the answer
    // to hit 3.
    service->failing = false;
    hit("Q1ABC 3\r");
    // The call for hit 3 waited for the answer to hit 2: its failure said nothing.
    QTRY_COMPARE(service->calls.size(), 3);
    QCOMPARE(status.size(), 1);
    // After the service has worked again, a new failure is said again.
    service->failing = true;
    hit("Q1ABC 4\r");
    QTRY_COMPARE(status.size(), 2);
    // The watch went on throughout.
    QVERIFY(window->Text2->text().contains("Q1ABC 4"));
}

void TstNotifier::linkState_data() {
    // Events: "lost" and "back" from the link box, "hit" a shown arrival,
    // "fail" and "ok" the service's answers from then on. An event that
    // ends in "-" makes no call.
    QTest::addColumn<bool>("active");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("calls");
    const QString lost = QStringLiteral("Skimbrel: the link to the host is lost");
    const QString back = QStringLiteral("Skimbrel: the link to the host is back");
    // Unlike hits, link changes are told even while the window is active.
    QTest::addRow("told while the window is active")
        << true << QStringList{"lost", "back"} << QStringList{"new: " + lost, "update 7: " + back};
    // The hits hold id 7 and the link messages id 8, and neither replaces the other however they
    // alternate.
    QTest::addRow("hits keep their own notification")
        << false << QStringList{"hit", "lost", "hit", "back", "hit"}
        << QStringList{"new: Skimbrel: 'Q1ABC' heard", "new: " + lost,
                       "update 7: Skimbrel: 'Q1ABC' heard", "update 8: " + back,
                       "update 7: Skimbrel: 'Q1ABC' heard"};
    // Being back closes the pair, so the next loss does not reuse id 7.
    QTest::addRow("lost again: a new notification")
        << false << QStringList{"lost", "back", "lost"}
        << QStringList{"new: " + lost, "update 7: " + back, "new: " + lost};
    // The refused call is recorded, so it is in the list, but it gave no id; with no loss on
    // screen, the return is not told.
    QTest::addRow("back without the loss shown: nothing")
        << false << QStringList{"fail", "lost", "ok", "back-"} << QStringList{"new: " + lost};
}

void TstNotifier::linkState() {
    QFETCH(bool, active);
    QFETCH(QStringList, events);
    QFETCH(QStringList, calls);
    watch("Q1ABC");
    notifier(true, false);
    if (active) {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    // Taken by value because the dash is stripped from it below.
    for (QString event : events) {
        const bool quiet = event.endsWith(QLatin1Char('-'));
        event.remove(QLatin1Char('-'));
        const qsizetype before = service->calls.size();
        if (event == "fail" || event == "ok") {
            service->failing = event == "fail";
            continue;
        }
        if (event == "lost")
            emit window->Text1->linkClosed();
        else if (event == "back")
            emit window->Text1->linkRestored();
        else
            hit("Q1ABC " + QByteArray::number(before) + "\r");
        // For a quiet event there is nothing to wait for; a wrong call would turn up after the
        // barrier, in the comparison of the whole list.
        if (!quiet)
            QTRY_COMPARE(service->calls.size(), before + 1);
    }
    barrier();
    QStringList got;
    for (const auto& c : std::as_const(service->calls)) {
        QCOMPARE(c.actions.value(0), QStringLiteral("default"));
        // Built from the summary, not the body as in describe(), because link messages have no
        // body.
        got << (c.replaces ? QStringLiteral("update %1: ").arg(c.replaces)
                           : QStringLiteral("new: ")) +
                   c.summary;
        if (c.summary.contains(QStringLiteral("link")))
            QCOMPARE(c.body, QString());
    }
    QCOMPARE(got, calls);
    // Each hit puts the callsign into the window's text once, so no arrival is lost or doubled
    // around the link events.
    QCOMPARE(window->Text2->text().count("Q1ABC"), events.count("hit"));
}

// Starts a QApplication, which the widgets need. The .moc include supplies the meta-object code
// for the Q_OBJECT classes defined in this source file.
QTEST_MAIN(TstNotifier)
#include "tst_notifier.moc"
