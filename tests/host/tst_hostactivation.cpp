// packet-host started by the session bus for its name, as an installed
// service file asks (Exec= with --service), and what it serves then: the
// source named in packet-host.conf, or Dire Wolf's KISS port. The bus of
// this test reads only the service file that names the built program.
#include "platform/dde/ddeclient.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using platform::dde::DdeClient;

namespace {

const QString kName = QStringLiteral("org.skimbrel.dde.Packet");

QString hostPath() {
    return qEnvironmentVariable("SKIMBREL_BUILD_DIR") + "/host/packet-host";
}

QDBusConnectionInterface* bus() {
    return QDBusConnection::sessionBus().interface();
}

// What the bus gives the services it starts.
bool setActivationEnvironment(const QString& name, const QString& value) {
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage msg =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "UpdateActivationEnvironment");
    msg.setArguments({QVariant::fromValue(QMap<QString, QString>{{name, value}})});
    return QDBusConnection::sessionBus().call(msg).type() == QDBusMessage::ReplyMessage;
}

QStringList commandLineOf(uint pid) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    for (const QByteArray& w : f.readAll().split('\0'))
        if (!w.isEmpty())
            words << QString::fromLocal8Bit(w);
    return words;
}

void stopHost() {
    if (!bus()->isServiceRegistered(kName).value())
        return;
    const uint pid = bus()->servicePid(kName).value();
    if (pid > 0 && commandLineOf(pid).value(0) == hostPath())
        ::kill(pid_t(pid), SIGTERM);
    (void)QTest::qWaitFor([] { return !bus()->isServiceRegistered(kName).value(); }, 10000);
}

} // namespace

class TstHostActivation : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(!bus()->isServiceRegistered(kName).value()); }
    void cleanup() { stopHost(); }

    void startedForTheFirstLink_data() {
        QTest::addColumn<QByteArray>("conf"); // "-": no file
        QTest::addColumn<bool>("links");
        QTest::addColumn<int>("updates"); // the replayed log's lines that must arrive, in order
        QTest::addRow("no file: Dire Wolf's KISS port") << QByteArray("-") << true << 0;
        QTest::addRow("a file without a source") << QByteArray("# later\n") << true << 0;
        QTest::addRow("the file names a replay")
            << QByteArray("replay = LOG\nrate = 0\nwait-client\n") << true << 300;
        QTest::addRow("a bad line: the link fails at once")
            << QByteArray("kis = x\n") << false << 0;
    }
    void startedForTheFirstLink() {
        QFETCH(QByteArray, conf);
        QFETCH(bool, links);
        QFETCH(int, updates);
        QTemporaryDir home;
        QVERIFY(setActivationEnvironment("XDG_CONFIG_HOME", home.path()));
        QList<QByteArray> expected;
        if (updates > 0) {
            QFile log(home.filePath("monitor.log"));
            QVERIFY(log.open(QIODevice::WriteOnly));
            for (int i = 0; i < updates; ++i) {
                log.write("Fm Q0XYZ To Q1ABC #" + QByteArray::number(i) + "\r\n");
                expected.append("Fm Q0XYZ To Q1ABC #" + QByteArray::number(i) + '\r');
            }
            conf.replace("LOG", QFile::encodeName(log.fileName()));
        }
        if (conf != "-") {
            QVERIFY(QDir(home.path()).mkpath("packet-host"));
            QFile file(home.filePath("packet-host/packet-host.conf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(conf);
        }

        DdeClient client;
        QList<QByteArray> texts;
        connect(&client, &DdeClient::data, this,
                [&](const QString&, const QByteArray& t) { texts.append(t); });
        QString error;
        const bool ok = client.initiate("Packet", "TolvDDE", &error);
        QVERIFY2(ok == links, qPrintable(error));
        if (!links) {
            QVERIFY2(error.contains("org.freedesktop.DBus.Error.Spawn"), qPrintable(error));
            QVERIFY(!bus()->isServiceRegistered(kName).value());
            return;
        }
        // The bus started the program, with the service file's option (read
        // before the advise, after which a replay may end the host at once).
        const QStringList started = commandLineOf(bus()->servicePid(kName).value());
        QCOMPARE(started, (QStringList{hostPath(), "--service"}));
        QVERIFY2(client.advise("txtDDE", &error), qPrintable(error));
        if (updates == 0) // a Dire Wolf on this machine may well send something
            return;
        QTRY_COMPARE_WITH_TIMEOUT(texts.size(), expected.size(), 20000);
        QCOMPARE(texts, expected);
        // A replay ends, and so does the host.
        QTRY_VERIFY_WITH_TIMEOUT(!bus()->isServiceRegistered(kName).value(), 20000);
    }

    // A host that comes up later than a call may wait still links.
    void startedSlowly() {
        if (qEnvironmentVariableIsEmpty("SKIMBREL_SLOW_START"))
            QSKIP("tst_hostactivation_slow runs this, on a bus that starts the host 4 s late");
        QTemporaryDir home;
        QVERIFY(setActivationEnvironment("XDG_CONFIG_HOME", home.path()));
        DdeClient client;
        QString error;
        QVERIFY2(client.initiate("Packet", "TolvDDE", &error), qPrintable(error));
        QVERIFY2(client.advise("txtDDE", &error), qPrintable(error));
        const uint pid = bus()->servicePid(kName).value();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGTERM);
    }
};

QTEST_GUILESS_MAIN(TstHostActivation)
#include "tst_hostactivation.moc"
