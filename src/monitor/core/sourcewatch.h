#pragma once
// The host's source as the host tells it on its status item: one line, a
// state word (connecting, up, lost, ended), a space and a sentence. The
// watch says whether the source is down (lost or ended, or connecting for
// longer than kConnectingGraceMs) and tells each loss and each return once.
// Without a status (a host that does not serve the item, a link not made
// yet or lost) nothing is down.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

namespace monitor {

struct HostSourceStatus {
    enum class State { Unknown, Connecting, Up, Lost, Ended };
    State state = State::Unknown;
    QByteArray sentence; // Windows-1252, without the line end
    // A host with several sources starts the sentence "K of M sources up;".
    int sourcesUp = -1;
    int sources = -1; // -1: one source, or a host that does not count
    bool partlyUp() const { return sources > 0 && sourcesUp < sources; }
};
// An unknown state word, or an empty line, gives State::Unknown.
HostSourceStatus parseHostSourceStatus(QByteArrayView line);

class SourceWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectingGraceMs = 5000;

    explicit SourceWatch(int connectingGraceMs = kConnectingGraceMs, QObject* parent = nullptr);

    bool down() const { return down_; }
    // An update of the status item.
    void statusArrived(const QByteArray& line);
    // The link has gone: the status is unknown until the next host tells it.
    void linkClosed();

signals:
    void downChanged(bool down);
    // The source went down (the host's sentence), and, after that, it is up
    // again. Each once: a link lost meanwhile tells nothing.
    void lost(const QByteArray& sentence);
    void back(const QByteArray& sentence);
    // Up, but some of its several sources are not, after all were (or after
    // it was back); back() tells when all are again.
    void partlyLost(const QByteArray& sentence);

private:
    void setDown(bool down, const QByteArray& sentence);

    HostSourceStatus status_;
    bool down_ = false;
    bool toldLost_ = false;   // lost() was the last of the two
    bool toldPartly_ = false; // some sources are not up, and that was told
    bool allUp_ = false;      // the last up said every source was
    QTimer grace_;
};

} // namespace monitor
