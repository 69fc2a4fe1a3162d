#pragma once
// packet-host run as a child of a test, with a link client on its txtDDE
// item (or labMonDDE): what a Skimbrel window would receive.
#include "platform/dde/ddeclient.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <memory>

namespace kisstest {

// Waits, with the event loop running, until the condition holds.
template <typename Condition> bool waitFor(Condition condition, int ms) {
    return QTest::qWaitFor(condition, ms);
}

class PacketHost {
public:
    PacketHost() {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process_, &QProcess::readyRead, [this] { log_ += process_.readAll(); });
    }
    ~PacketHost() {
        client_.reset();
        process_.kill();
        process_.waitForFinished(5000);
    }

    // Starts packet-host and links a client to the item once it serves.
    bool start(const QStringList& arguments, QString* error,
               const QString& item = QStringLiteral("txtDDE")) {
        process_.start(QStringLiteral(PACKET_HOST), arguments);
        if (!process_.waitForStarted(10000)) {
            *error = QStringLiteral("packet-host did not start");
            return false;
        }
        const bool linked = waitFor(
            [&] {
                if (process_.state() == QProcess::NotRunning)
                    return true;
                client_ = std::make_unique<platform::dde::DdeClient>();
                return client_->initiate("Packet", "TolvDDE", error);
            },
            20000);
        if (!linked || process_.state() == QProcess::NotRunning || !client_->advise(item, error))
            return false;
        QObject::connect(client_.get(), &platform::dde::DdeClient::data,
                         [this, item](const QString& from, const QByteArray& text) {
                             if (from == item)
                                 received_.append(text);
                         });
        return true;
    }

    bool running() const { return process_.state() == QProcess::Running; }
    const QList<QByteArray>& received() const { return received_; }
    // What packet-host wrote to stderr.
    const QByteArray& log() const { return log_; }

private:
    QProcess process_;
    QByteArray log_;
    std::unique_ptr<platform::dde::DdeClient> client_;
    QList<QByteArray> received_;
};

} // namespace kisstest
