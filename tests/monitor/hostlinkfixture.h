#pragma once
// For host link tests: a program directory of its own, the message box and
// the ending of the program answered without a person, and packet-host as a
// real process on the test's private bus.
#include "monitor/frmfilt.h"
#include "platform/files/programdir.h"
#include "platform/system/endprogram.h"
#include "platform/widgets/messagebox.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <memory>

struct ShownMessage {
    QWidget* parent = nullptr;
    bool parentVisible = false;
    QString text;
    QString caption;
};

class HostLinkFixture {
public:
    static constexpr char kSettings[] = "TOP=1200\r\nLEFT=1200\r\n";
    static constexpr char kLinkFailed[] =
        "Sorry, An error occurred establishing the link to TolVane. Skimbrel Will Have To Close "
        "Down.  Please Check That Tolvane Is Running.";

    HostLinkFixture() {
        platform::setProgramDirectoryForTesting(dir.path());
        write("skimbrel.ini", kSettings);
        platform::setMessageHandlerForTesting(
            [this](QWidget* parent, const QString& text, const QString& caption) {
                // Visibility is taken at the moment of the call, since the parent may be hidden or
                // gone when the test looks; without a parent it is false.
                messages.append({parent, parent && parent->isVisible(), text, caption});
            });
        platform::setEndProgramHandlerForTesting([this](int code) { endCodes.append(code); });
    }
    ~HostLinkFixture() {
        for (auto& host : hosts)
            stopHost(*host);
        platform::setMessageHandlerForTesting({});
        platform::setEndProgramHandlerForTesting({});
        platform::setProgramDirectoryForTesting(QString());
    }

    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    static bool hostNameOwned() {
        return QDBusConnection::sessionBus()
            .interface()
            ->isServiceRegistered(QStringLiteral("org.skimbrel.dde.Packet"))
            .value();
    }

    // Starts packet-host and waits until it owns its name (the name of a
    // host that is still going away is not its).
    QProcess* startHost(const QStringList& args) {
        auto host = std::make_unique<QProcess>();
        host->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        host->start(qEnvironmentVariable("SKIMBREL_BUILD_DIR") + "/host/packet-host", args);
        if (!host->waitForStarted(10000))
            return nullptr;
        const qint64 pid = host->processId();
        const auto ownedByIt = [pid] {
            const QDBusReply<uint> owner = QDBusConnection::sessionBus().interface()->servicePid(
                QStringLiteral("org.skimbrel.dde.Packet"));
            return owner.isValid() && qint64(owner.value()) == pid;
        };
        if (!QTest::qWaitFor(ownedByIt, 10000))
            return nullptr;
        hosts.push_back(std::move(host));
        return hosts.back().get();
    }
    static void stopHost(QProcess& host) {
        if (host.state() == QProcess::NotRunning)
            return;
        host.kill();
        host.waitForFinished(10000);
    }
    // Waits until no host owns the name any more.
    static bool hostGone() {
        return QTest::qWaitFor([] { return !hostNameOwned(); }, 10000);
    }

    QTemporaryDir dir;
    QList<ShownMessage> messages;
    QList<int> endCodes;
    std::vector<std::unique_ptr<QProcess>> hosts;
};
