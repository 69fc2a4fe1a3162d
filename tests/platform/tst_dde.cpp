// Both sides of our DDE layer on a private session bus.
#include "ddeserverthread.h"
#include "platform/dde/ddeclient.h"
#include "platform/dde/ddewire.h"
#include "tests/platform/silentobject.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using platform::dde::DdeClient;
using platform::dde::DdeServer;

namespace {

const QString kApp = QStringLiteral("Packet");
const QString kTopic = QStringLiteral("TolvDDE");
// The server offers just these two items. The refusal rows below use names that are not in the
// list, one of them differing only in case.
const QStringList kItems = {QStringLiteral("txtDDE"), QStringLiteral("labMonDDE")};

// Collects one client's updates.
struct Received {
    // The lambda holds this object's address, so a Received has to stay where it was constructed
    // for as long as its client may still emit data.
    explicit Received(DdeClient& client) {
        QObject::connect(&client, &DdeClient::data,
                         [this](const QString& item, const QByteArray& text) {
                             items.append(item);
                             texts.append(text);
                         });
    }
    // The two lists grow together: texts[i] is the text that came for items[i].
    QStringList items;
    QList<QByteArray> texts;
};

// Returns once the client has taken all that the bus daemon had routed to
// it: a peer answers a ping in order with the messages before it. A sender
// that wants its own messages counted sends them on this same connection,
// or has the daemon take them first (DdeServer::flush()).
void settle(const DdeClient& client) {
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        client.clientName(), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping")));
    // The blocking call runs no event loop, so updates that QtDBus queued for this thread in the
    // meantime are delivered only here.
    QCoreApplication::processEvents();
}

// Counts from 1, like the publishing loops: numbered(3) is "1", "2", "3". Comparing with it checks
// for loss, doubles and order in one go.
QList<QByteArray> numbered(int n) {
    QList<QByteArray> out;
    for (int i = 1; i <= n; ++i)
        out.append(QByteArray::number(i));
    return out;
}

// Answers Initiate and Advise as a server would; the test sends the Data
// signals itself, numbered as it likes.
class NumberingObject : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    // Whatever the method, the reply is empty and carries no error, which the client takes as
    // consent. Returning true tells QtDBus that the call has been dealt with, so it adds no error
    // reply of its own.
    bool handleMessage(const QDBusMessage& msg, const QDBusConnection& bus) override {
        client = msg.service();
        bus.send(msg.createReply());
        return true;
    }
    QString client;
};

} // namespace

// The clients live on the main thread and the server on the thread of server_, so the tests touch
// the server's state through server_.run(). That call blocks, which is why its lambdas may capture
// locals by reference and why their results can be read as soon as it returns.
class TstDde : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so conversations, advise loops and last values do
    // not carry over from one to the next.
    void init() { QVERIFY(server_.start(kApp, kTopic, kItems)); }
    // Does nothing if a test has stopped the server itself and started no other, since stop()
    // checks the pointer first.
    void cleanup() { server_.stop(); }

    // First in this process: the first updates come while the client has made
    // only blocking calls and no event loop has run yet. None may be lost or
    // come out of order.
    void updatesRightAfterTheAdviseArriveCompleteAndInOrder() {
        const int count = 10000;
        server_.run([&] {
            // With the server as context object the lambda runs on the server's thread. It
            // publishes as soon as the advise is reported, so updates can be under way before
            // advise() has returned on the main thread.
            QObject::connect(server_.server, &DdeServer::advised, server_.server, [this, count] {
                for (const QByteArray& text : numbered(count))
                    server_.server->publish(kTopic, "txtDDE", text);
            });
        });
        DdeClient client;
        Received got(client);
        QVERIFY(client.initiate(kApp, kTopic));
        QVERIFY(client.advise("txtDDE"));
        // This wait is the first to run the event loop. The count is awaited first, then the whole
        // list is compared, which would show an update that is doubled or out of place.
        QTRY_COMPARE_WITH_TIMEOUT(got.texts.size(), count, 30000);
        QCOMPARE(got.texts, numbered(count));
        // How many updates overtake one another depends on the timing of the threads, so the
        // number is only reported and not checked.
        qInfo("updates that came before an earlier one: %llu", client.reorderedCount());
    }

    void initiateAndAdviseNameTheServer() {
        DdeClient client;
        QString error;
        QVERIFY2(client.initiate(kApp, kTopic, &error), qPrintable(error));
        QVERIFY(client.advise(QStringLiteral("txtDDE"), &error));
        QVERIFY(client.isLinked());
        // The link is tied to the unique name of the server's connection, not to the name it was
        // asked for. That is how a later server under the same name can be told from this one.
        QCOMPARE(client.serverName(), server_.server->uniqueName());
        int loops = 0;
        server_.run([&] { loops = server_.server->adviseCount(kTopic, QStringLiteral("txtDDE")); });
        QCOMPARE(loops, 1);
    }

    void refusals_data() {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("errorName");
        // Initiate lets the bus start a service; this bus has none for the name.
        QTest::addRow("no such application") << "Tolvane" << kTopic << "txtDDE"
                                             << "org.freedesktop.DBus.Error.ServiceUnknown";
        // A topic is addressed by an object path, so an unknown one fails with the bus's own error
        // for a missing object. An unknown item is found out by the server and gets an error from
        // our own interface.
        QTest::addRow("no such topic") << kApp << "System"
                                       << "txtDDE"
                                       << "org.freedesktop.DBus.Error.UnknownObject";
        QTest::addRow("no such item") << kApp << kTopic << "monDDE"
                                      << "org.skimbrel.dde.Error.UnknownItem";
        QTest::addRow("item case matters") << kApp << kTopic << "TXTDDE"
                                           << "org.skimbrel.dde.Error.UnknownItem";
        QTest::addRow("empty application") << "" << kTopic << "txtDDE"
                                           << "";
    }
    void refusals() {
        QFETCH(QString, app);
        QFETCH(QString, topic);
        QFETCH(QString, item);
        QFETCH(QString, errorName);
        DdeClient client;
        QString error;
        // Once initiate() has failed, advise() is skipped, so error keeps the text of the step
        // that was refused. The rows with a wrong item must get through initiate() first.
        const bool ok = client.initiate(app, topic, &error) && client.advise(item, &error);
        QVERIFY(!ok);
        QVERIFY2(error.contains(errorName), qPrintable(error));
        QVERIFY(!error.isEmpty());
    }

    // Sends bare messages without DdeClient, so that calls can come too early or with wrong
    // arguments. The order matters: the first Advise has to come before Initiate, and as no Advise
    // here succeeds, the Unadvise finds no loop to end.
    void wrongFormatOrNoConversationIsRefused() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        auto call = [&](const QString& method, const QVariantList& args) {
            QDBusMessage m = QDBusMessage::createMethodCall(
                server_.server->busName(), platform::dde::objectPathFor(kTopic),
                QLatin1String(platform::dde::kInterface), method);
            m.setArguments(args);
            return bus.call(m, QDBus::Block, 3000);
        };
        QCOMPARE(call("Advise", {"txtDDE", "CF_TEXT"}).errorName(),
                 "org.skimbrel.dde.Error.NotInitiated");
        QCOMPARE(call("Initiate", {}).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(call("Advise", {"txtDDE", "CF_UNICODETEXT"}).errorName(),
                 "org.skimbrel.dde.Error.UnknownFormat");
        QCOMPARE(call("Advise", {"txtDDE"}).errorName(), "org.freedesktop.DBus.Error.InvalidArgs");
        QCOMPARE(call("Unadvise", {"txtDDE", "CF_TEXT"}).errorName(),
                 "org.skimbrel.dde.Error.NotAdvised");
        QCOMPARE(call("Poke", {}).errorName(), "org.freedesktop.DBus.Error.UnknownMethod");
        // Nobody is advised when this is published, so the server has to keep the value for the
        // Request that follows.
        server_.run([&] { server_.server->publish(kTopic, "txtDDE", "last value"); });
        const QDBusMessage reply = call("Request", {"txtDDE", "CF_TEXT"});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(reply.arguments().value(0).toByteArray(), QByteArray("last value"));
    }

    void textIsCarriedAsBytes() {
        DdeClient client;
        Received got(client);
        QVERIFY(client.initiate(kApp, kTopic));
        QVERIFY(client.advise("txtDDE"));
        // All 256 byte values, among them NUL and sequences that are not valid UTF-8, which a
        // D-Bus string could not carry.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        server_.run([&] {
            server_.server->publish(kTopic, "txtDDE", all);
            // An update with no bytes is still an update and has to arrive as one. The next one
            // ends in a lone \r, which must come through as it is.
            server_.server->publish(kTopic, "txtDDE", QByteArray());
            server_.server->publish(kTopic, "txtDDE", "Fm Q0XYZ\r\n\r");
        });
        QTRY_COMPARE(got.texts.size(), 3);
        QCOMPARE(got.texts, (QList<QByteArray>{all, QByteArray(), "Fm Q0XYZ\r\n\r"}));
    }

    void everyAdvisedClientGetsEveryUpdateOfItsItem() {
        // Two clients share an item, one takes the other item, and idle has a conversation but no
        // advise loop.
        DdeClient a, b, c, idle;
        Received gotA(a), gotB(b), gotC(c), gotIdle(idle);
        for (DdeClient* client : {&a, &b, &c, &idle})
            QVERIFY(client->initiate(kApp, kTopic));
        QVERIFY(a.advise("txtDDE"));
        QVERIFY(b.advise("txtDDE"));
        QVERIFY(c.advise("labMonDDE"));
        server_.run([&] {
            for (int i = 1; i <= 200; ++i) {
                server_.server->publish(kTopic, "txtDDE", QByteArray::number(i));
                // The leading "1" sets these texts apart from those of the other item: for i = 1
                // the text is "11", for i = 200 it is "1200".
                server_.server->publish(kTopic, "labMonDDE", "1" + QByteArray::number(i));
            }
        });
        QTRY_COMPARE(gotA.texts.size(), 200);
        QTRY_COMPARE(gotB.texts.size(), 200);
        QTRY_COMPARE(gotC.texts.size(), 200);
        QCOMPARE(gotA.texts, numbered(200));
        QCOMPARE(gotB.texts, numbered(200));
        QCOMPARE(gotC.items, QStringList(200, "labMonDDE"));
        QCOMPARE(gotC.texts.first(), QByteArray("11"));
        QVERIFY(!gotA.items.contains("labMonDDE"));
        // An empty list proves something only once anything wrongly sent would have arrived.
        // flush() has the daemon take the server's messages, and settle() then waits until the
        // client has taken its share.
        server_.run([&] { server_.server->flush(); });
        settle(idle);
        QVERIFY(gotIdle.texts.isEmpty());
    }

    // The server pings a client to learn that it has taken what came
    // before. The client's QtDBus thread answers, whatever its own thread
    // is doing: here that thread waits for the server all along.
    void theClientAnswersPingsWhileItsThreadIsBusy() {
        DdeClient client;
        Received got(client);
        QVERIFY(client.initiate(kApp, kTopic));
        QVERIFY(client.advise("txtDDE"));
        const QString name = client.clientName();
        QString error;
        // run() holds the main thread, which is the client's own, until the lambda returns. If the
        // answer to the ping needed that thread, the call would run into its 5 seconds and leave
        // an error.
        server_.run([&] {
            for (int i = 1; i <= 100; ++i)
                server_.server->publish(kTopic, "txtDDE", QByteArray::number(i));
            QDBusConnection pinger =
                QDBusConnection::connectToBus(QDBusConnection::SessionBus, "pinger");
            const QDBusMessage reply = pinger.call(
                QDBusMessage::createMethodCall(name, "/", "org.freedesktop.DBus.Peer", "Ping"),
                QDBus::Block, 5000);
            if (reply.type() != QDBusMessage::ReplyMessage)
                error = reply.errorName() + ": " + reply.errorMessage();
        });
        QDBusConnection::disconnectFromBus("pinger");
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The updates could not be delivered while the main thread was held. They must all come
        // now that the event loop runs again.
        QTRY_COMPARE(got.texts.size(), 100);
        QCOMPARE(got.texts, numbered(100));
    }

    // Another program sends a Data signal to the client, well formed and
    // addressed to it; it is not the server, so nothing arrives.
    void dataFromAnotherSenderIsIgnored() {
        DdeClient client;
        Received got(client);
        QVERIFY(client.initiate(kApp, kTopic));
        QVERIFY(client.advise("txtDDE"));
        QDBusMessage fake = QDBusMessage::createTargetedSignal(
            client.clientName(), platform::dde::objectPathFor(kTopic),
            QString::fromLatin1(platform::dde::kInterface), QStringLiteral("Data"));
        // 1 is the number a client expects first, as the test of the gap shows. The number gives
        // no reason to drop this signal, which leaves only its sender.
        fake << QStringLiteral("txtDDE") << QByteArray("FAKE") << qulonglong(1);
        QVERIFY(QDBusConnection::sessionBus().send(fake));
        // The fake and the ping inside settle() go out on the same connection, so the ping cannot
        // overtake the fake.
        settle(client); // the fake has come and gone
        // The genuine update after it: it would have queued behind the fake.
        server_.run([&] { server_.server->publish(kTopic, "txtDDE", "genuine"); });
        QTRY_COMPARE(got.texts.size(), 1);
        QCOMPARE(got.texts, QList<QByteArray>{"genuine"});
    }

    void serverForgetsAClientThatLeaves() {
        // Two clients leave in two ways, one by its destructor and one by the end of its process,
        // and each has to be reported once.
        QSignalSpy left(server_.server, &DdeServer::clientLeft);
        {
            DdeClient client;
            QVERIFY(client.initiate(kApp, kTopic));
            QVERIFY(client.advise("txtDDE"));
        }
        {
            // Leaves without a word: its process ends.
            QProcess gone;
            // With --print-reply dbus-send waits for the answer, so the conversation is open
            // before the process ends. Exit code 0 shows that Initiate was not refused.
            gone.start("dbus-send",
                       {"--session", "--print-reply", "--dest=" + server_.server->busName(),
                        platform::dde::objectPathFor(kTopic),
                        QString::fromLatin1(platform::dde::kInterface) + ".Initiate"});
            QVERIFY(gone.waitForFinished(10000));
            QCOMPARE(gone.exitCode(), 0);
        }
        QTRY_COMPARE(left.size(), 2);
        // Starting from -1, a 0 can only have come from the server.
        int loops = -1, clients = -1;
        server_.run([&] {
            loops = server_.server->adviseCount(kTopic, "txtDDE");
            clients = server_.server->clientCount();
        });
        QCOMPARE(loops, 0);
        QCOMPARE(clients, 0);
    }

    void clientHearsTheServerLeaveAndGetsNothingMore() {
        DdeClient client;
        Received got(client);
        QSignalSpy terminated(&client, &DdeClient::terminated);
        QVERIFY(client.initiate(kApp, kTopic));
        QVERIFY(client.advise("txtDDE"));
        // Published just before the server goes, this update must still reach the client.
        server_.run([&] { server_.server->publish(kTopic, "txtDDE", "before"); });
        server_.stop();
        QTRY_COMPARE(terminated.size(), 1);
        QVERIFY(!client.isLinked());
        // A new server under the same name is not the one the client linked to.
        QVERIFY(server_.start(kApp, kTopic, kItems));
        // flush() and the settle() after it give "after" time to arrive if the client were still
        // listening to the name. Without them the comparison could pass merely by being early.
        server_.run([&] {
            server_.server->publish(kTopic, "txtDDE", "after");
            server_.server->flush();
        });
        settle(client);
        QCOMPARE(got.texts, QList<QByteArray>{"before"});
    }

    // The topic's path introspects as the interface description file says.
    void topicIntrospectsAsTheInterface() {
        QDBusMessage msg = QDBusMessage::createMethodCall(
            platform::dde::busNameFor(kApp), platform::dde::objectPathFor(kTopic),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        const QDBusMessage reply = QDBusConnection::sessionBus().call(msg, QDBus::Block, 3000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QString xml = reply.arguments().value(0).toString();
        // Every text contains the empty string, so the next check would say nothing if the
        // description were empty.
        QVERIFY(!platform::dde::interfaceXml().isEmpty());
        QVERIFY2(xml.contains(platform::dde::interfaceXml()), qPrintable(xml));
    }

    void secondServerForTheSameNameIsRefused() {
        // This server has a thread of its own and asks for the name that server_ still holds.
        // start() keeps the pointer even when it fails, so the destructor of second deletes the
        // refused server on its own thread.
        DdeServerThread second;
        QString error;
        QVERIFY(!second.start(kApp, kTopic, kItems, &error));
        QVERIFY2(error.contains("owned"), qPrintable(error));
    }

    // A server that owns the name but never answers fails the link in a
    // bounded time instead of hanging it.
    void silentServerFailsTheLinkInTime() {
        // Frees the name, which the silent connection takes over below. The object is registered
        // before the name, so a call that finds the name finds the object too.
        server_.stop();
        QDBusConnection silent =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "silent");
        SilentObject object;
        QVERIFY(silent.registerVirtualObject(platform::dde::objectPathFor(kTopic), &object));
        QVERIFY(silent.registerService(platform::dde::busNameFor(kApp)));
        DdeClient client;
        QElapsedTimer timer;
        timer.start();
        QString error;
        QVERIFY(!client.initiate(kApp, kTopic, &error));
        QVERIFY2(error.contains("NoReply"), qPrintable(error));
        // QtDBus waits about 25 seconds by default, so a client that relied on that would be too
        // slow here.
        QVERIFY(timer.elapsed() < 20000);
        // Gives the name back, as the server of the next test needs it.
        silent.unregisterService(platform::dde::busNameFor(kApp));
        QDBusConnection::disconnectFromBus("silent");
    }

    // An update longer than the bus carries in one array: the tail that fits
    // arrives, and the link goes on.
    void oversizeUpdatesArriveCutToTheirTail_data() {
        // D-Bus allows 64 MiB, or 67108864 bytes, in one array. The rows lie below, at, just past
        // and far past that; what each should give is worked out from kMaxDataBytes, not from the
        // row's name.
        QTest::addColumn<qsizetype>("size");
        QTest::addRow("40 MiB") << qsizetype(40) * 1024 * 1024;
        QTest::addRow("64 MiB") << qsizetype(64) * 1024 * 1024;
        QTest::addRow("one byte more") << qsizetype(64) * 1024 * 1024 + 1;
        QTest::addRow("100 MiB") << qsizetype(100) * 1024 * 1024;
    }
    void oversizeUpdatesArriveCutToTheirTail() {
        QFETCH(qsizetype, size);
        DdeClient client;
        Received got(client);
        QVERIFY(client.initiate(kApp, kTopic));
        QVERIFY(client.advise("txtDDE"));
        int cuts = 0; // counted on the server's thread, read after it has sent
        server_.run([&] {
            QObject::connect(server_.server, &DdeServer::cut, server_.server, [&] { ++cuts; });
        });
        QByteArray big(size, 'a');
        // Both markers overwrite bytes in place, so the size stays as the row gives it. They show
        // which end of the text survived.
        big.replace(0, 5, "HEAD:");
        big.replace(size - 5, 5, ":TAIL");
        server_.run([&] {
            server_.server->publish(kTopic, "txtDDE", big);
            server_.server->publish(kTopic, "txtDDE", "after");
        });
        QTRY_COMPARE_WITH_TIMEOUT(got.texts.size(), 2, 30000);
        // A text up to the limit keeps its size and its head. A longer one arrives with exactly
        // kMaxDataBytes bytes, taken from its end, so "HEAD:" is gone and ":TAIL" is still there.
        QCOMPARE(got.texts[0].size(), std::min(size, platform::dde::kMaxDataBytes));
        QVERIFY(got.texts[0].endsWith("a:TAIL"));
        QCOMPARE(got.texts[0].startsWith("HEAD:"), size <= platform::dde::kMaxDataBytes);
        QCOMPARE(got.texts[1], QByteArray("after"));
        QVERIFY(client.isLinked());
        QCOMPARE(cuts, size > platform::dde::kMaxDataBytes ? 1 : 0);
    }

    // A text made on demand is made only for an advised loop or a Request,
    // and then once per update.
    void itemTextIsMadeOnlyWhenSomeoneWantsIt() {
        int made = 0; // on the server's thread
        auto publish = [&](const QByteArray& text) {
            server_.run([&] {
                // The server may call this long after publish() has returned, as the Request below
                // shows, so the text is captured by value. The counter is captured by reference
                // and has to outlive those calls.
                server_.server->publish(kTopic, "labMonDDE", [&made, text] {
                    ++made;
                    return "1" + text;
                });
            });
        };
        publish("first");
        publish("second");
        QCOMPARE(made, 0);
        auto call = [this](const QString& method) {
            return QDBusMessage::createMethodCall(server_.server->uniqueName(),
                                                  platform::dde::objectPathFor(kTopic),
                                                  QLatin1String(platform::dde::kInterface), method);
        };
        QDBusConnection bus = QDBusConnection::sessionBus();
        QCOMPARE(bus.call(call("Initiate"), QDBus::Block, 3000).type(), QDBusMessage::ReplyMessage);
        QDBusMessage request = call("Request");
        request << QString("labMonDDE") << QString("CF_TEXT");
        // Only the latest text is made, never "first". The second Request gets the text already
        // made, so the count stays at 1.
        QCOMPARE(bus.call(request, QDBus::Block, 3000).arguments().value(0).toByteArray(),
                 QByteArray("1second"));
        QCOMPARE(bus.call(request, QDBus::Block, 3000).arguments().value(0).toByteArray(),
                 QByteArray("1second"));
        QCOMPARE(made, 1);

        DdeClient a, b;
        Received gotA(a), gotB(b);
        for (DdeClient* client : {&a, &b}) {
            QVERIFY(client->initiate(kApp, kTopic));
            QVERIFY(client->advise("labMonDDE"));
        }
        // Two loops on one item share one making, which takes the count from 1 to 2. Advising
        // alone brought no update: the first text each client gets is this one.
        publish("third");
        QTRY_COMPARE(gotA.texts.size(), 1);
        QTRY_COMPARE(gotB.texts.size(), 1);
        QCOMPARE(gotA.texts[0], QByteArray("1third"));
        QCOMPARE(gotB.texts[0], QByteArray("1third"));
        QCOMPARE(made, 2);
    }

    // The server skips a number: the updates behind it are held, then given
    // up waiting for it, with one status line; the late one is dropped.
    void gapThatNeverFillsIsGivenUpWithOneStatusLine() {
        server_.stop();
        // The object answers from this thread, because the main thread is blocked inside
        // initiate() and advise() while it waits for the replies.
        QThread thread;
        thread.start();
        QDBusConnection numbering =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "numbering");
        NumberingObject object;
        object.moveToThread(&thread);
        const QString path = platform::dde::objectPathFor(kTopic);
        QVERIFY(numbering.registerVirtualObject(path, &object));
        QVERIFY(numbering.registerService(platform::dde::busNameFor(kApp)));

        DdeClient client;
        Received got(client);
        QSignalSpy status(&client, &DdeClient::status);
        QVERIFY(client.initiate(kApp, kTopic));
        QVERIFY(client.advise("txtDDE"));
        // Sends on the connection that owns the name, so the client takes the signals as coming
        // from its server.
        auto send = [&](quint64 sequence, const QByteArray& text) {
            QDBusMessage signal = QDBusMessage::createTargetedSignal(
                client.clientName(), path, QLatin1String(platform::dde::kInterface), "Data");
            signal << QString("txtDDE") << text << qulonglong(sequence);
            QVERIFY(numbering.send(signal));
        };
        // Number 2 is missing: "one" is delivered at once, while 3 and 4 are held back and no
        // status line has come yet.
        send(1, "one");
        send(3, "three");
        send(4, "four");
        QTRY_COMPARE(got.texts.size(), 1);
        QCOMPARE(status.size(), 0);
        // When the wait for number 2 is over, 3 and 4 are let through in order. The status line
        // speaks of 1 update, the only number missing.
        QTRY_COMPARE_WITH_TIMEOUT(got.texts.size(), 3,
                                  4 * platform::dde::UpdateSequencer::kGapWaitMs);
        QCOMPARE(got.texts, (QList<QByteArray>{"one", "three", "four"}));
        QCOMPARE(status.size(), 1);
        QVERIFY2(status[0][0].toString().contains("1 update"), qPrintable(status[0][0].toString()));
        // Delivered now, number 2 would come after 4, so it has to be dropped. Number 5 is next in
        // line and passes at once; being the fourth text, it also shows that 2 was not let in.
        send(2, "two, too late");
        send(5, "five");
        QTRY_COMPARE(got.texts.size(), 4);
        QCOMPARE(got.texts.last(), QByteArray("five"));
        QCOMPARE(status.size(), 1);

        // The object is taken off the bus before its thread ends, and the thread is waited for
        // before both go out of scope. Destroying a QThread that still runs would abort the
        // program.
        numbering.unregisterService(platform::dde::busNameFor(kApp));
        numbering.unregisterObject(path);
        QDBusConnection::disconnectFromBus("numbering");
        thread.quit();
        thread.wait();
    }

private:
    // One thread serves all the tests; only the server on it is made anew for each.
    DdeServerThread server_;
};

// Runs the tests with a QCoreApplication, which gives the event loop that delivers the updates but
// needs no display.
QTEST_GUILESS_MAIN(TstDde)
#include "tst_dde.moc"
