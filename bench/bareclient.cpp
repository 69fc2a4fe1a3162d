// The bare link client: links to packet-host as docs/host-link.md says,
// with QtDBus and nothing else, and only counts the updates (checking loss
// and order by their serials). The baseline of the end-to-end figures.
// Prints "ready" once advised, then one JSON line when count updates came or
// none came for the idle limit.
// Usage: bench_bareclient --count N [--idle-limit SECONDS] [--item txtDDE]
#include "platform/dde/ddewire.h"
#include "traffic.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonDocument>
#include <QTimer>
#include <cstdio>

namespace {

// Links to a host over D-Bus, then lets the event loop deliver its data signals. Each one goes
// through the serial check and into the arrival log, which a 500 ms timer also reads to notice
// silence. Reaching the count or the idle limit leads to the same report and ends the event loop.
// The link must succeed before the idle watch starts.
class BareClient : public QObject {
    Q_OBJECT
public:
    BareClient(qint64 count, int idleLimitS) : count_(count), idleLimitS_(idleLimitS) {}

    bool link(const QString& item) {
        using namespace platform::dde;
        const QString path = objectPathFor(QStringLiteral("TolvDDE"));
        auto call = [&](const QString& to, const QString& method, const QVariantList& args) {
            QDBusMessage m =
                QDBusMessage::createMethodCall(to, path, QLatin1String(kInterface), method);
            // Without auto-start, the bus does not launch a host that is not running; the call
            // fails instead.
            m.setAutoStartService(false);
            m.setArguments(args);
            return bus_.call(m, QDBus::Block, 3000);
        };
        const QDBusMessage r =
            call(busNameFor(QStringLiteral("Packet")), QStringLiteral("Initiate"), {});
        if (r.type() != QDBusMessage::ReplyMessage)
            return false;
        // The reply carries the answering process's unique bus name, so the later calls and the
        // subscription stay with that process.
        server_ = r.service();
        // Subscribed before Advise, so that an update sent straight after it is not missed.
        bus_.connect(server_, path, QLatin1String(kInterface), QLatin1String(kDataSignal), this,
                     SLOT(onData(QDBusMessage)));
        return call(server_, QStringLiteral("Advise"), {item, QLatin1String(kFormatText)}).type() ==
               QDBusMessage::ReplyMessage;
    }

    void watchIdle() {
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] {
            // Two ticks make a second: a limit of 10 ends the run at the 20th tick in a row
            // without an arrival. The wait for the first update counts too.
            if (log_.received() == seen_ && ++idleTicks_ >= idleLimitS_ * 2)
                finish();
            if (log_.received() != seen_)
                idleTicks_ = 0;
            seen_ = log_.received();
        });
        t->start(500);
    }

private slots:
    void onData(const QDBusMessage& msg) {
        const QVariantList args = msg.arguments();
        if (args.size() != 3)
            return;
        const qulonglong sequence = args.at(2).toULongLong();
        // The last number is followed even backwards: 1, 2, 4, 3, 5 counts three breaks here,
        // whereas the log keeps the highest serial and counts two.
        if (sequence != lastSequence_ + 1)
            ++sequenceDisorder_;
        lastSequence_ = sequence;
        log_.add(bench::parseTraffic(args.at(1).toByteArray()), bench::monotonicNs());
        if (log_.received() >= count_)
            finish();
    }

private:
    void finish() {
        QJsonObject o = log_.report(count_);
        o["sequence_disorder"] = double(sequenceDisorder_);
        std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QDBusConnection bus_ = QDBusConnection::sessionBus();
    QString server_;
    qint64 count_;
    int idleLimitS_;
    bench::ArrivalLog log_;
    qulonglong lastSequence_ = 0;
    qint64 sequenceDisorder_ = 0;
    qint64 seen_ = 0;
    int idleTicks_ = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    qint64 count = 0;
    int idleLimit = 10;
    QString item = QStringLiteral("txtDDE");
    const QStringList a = app.arguments();
    // Options are read in name and value pairs; an unknown name is skipped with its value, and a
    // last name without one is ignored.
    for (int i = 1; i + 1 < a.size(); i += 2) {
        if (a[i] == QLatin1String("--count"))
            count = a[i + 1].toLongLong();
        else if (a[i] == QLatin1String("--idle-limit"))
            idleLimit = a[i + 1].toInt();
        else if (a[i] == QLatin1String("--item"))
            item = a[i + 1];
    }
    BareClient client(count, idleLimit);
    if (!client.link(item)) {
        std::fprintf(stderr, "bench_bareclient: cannot link to Packet|TolvDDE\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // Without a positive count no timer runs, and the first update to arrive ends the run.
    if (count > 0)
        client.watchIdle();
    return app.exec();
}

#include "bareclient.moc"
