/*
 * Turns the host's status lines into a down flag and reports that are not repeated. Each line is
 * parsed into the stored status first, since the later steps read it; its state then starts the
 * grace timer or stops it and updates the flag. The timer's end takes the same path as a loss.
 * Reports depend on what was last told, not on the flag alone.
 */
#include "monitor/core/sourcewatch.h"

namespace monitor {

HostSourceStatus parseHostSourceStatus(QByteArrayView line) {
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n'))
        line.chop(1);
    const qsizetype space = line.indexOf(' ');
    const QByteArrayView word = space < 0 ? line : line.first(space);
    HostSourceStatus status;
    if (word == "connecting")
        status.state = HostSourceStatus::State::Connecting;
    else if (word == "up")
        status.state = HostSourceStatus::State::Up;
    else if (word == "lost")
        status.state = HostSourceStatus::State::Lost;
    else if (word == "ended")
        status.state = HostSourceStatus::State::Ended;
    else
        return {};
    status.sentence = space < 0 ? QByteArray() : line.sliced(space + 1).toByteArray();
    // "2 of 3 sources up; ...": counts that do not read as such are none.
    const QList<QByteArray> words = status.sentence.left(status.sentence.indexOf(';')).split(' ');
    bool upOk = false, allOk = false;
    // "2 of 3 sources up; ..." splits into five words and gives 2 and 3, so the source counts as
    // partly up. A total of 1 is left uncounted.
    if (words.size() == 5 && words[1] == "of" && words[3] == "sources" && words[4] == "up") {
        const int up = words[0].toInt(&upOk), all = words[2].toInt(&allOk);
        if (upOk && allOk && all > 1 && up >= 0 && up <= all) {
            status.sourcesUp = up;
            status.sources = all;
        }
    }
    return status;
}

SourceWatch::SourceWatch(int connectingGraceMs, QObject* parent) : QObject(parent) {
    grace_.setSingleShot(true);
    grace_.setInterval(connectingGraceMs);
    // The sentence is read when the timer fires, so the latest connecting line is the one
    // reported.
    connect(&grace_, &QTimer::timeout, this, [this] { setDown(true, status_.sentence); });
}

void SourceWatch::statusArrived(const QByteArray& line) {
    using State = HostSourceStatus::State;
    const State before = status_.state;
    status_ = parseHostSourceStatus(line);
    switch (status_.state) {
    // A repeated connecting line does not restart the timer, and a source already down stays down
    // while it tries again.
    case State::Connecting:
        // A source still trying after a few seconds is not there, as far as
        // the operator can tell; its first seconds are not a loss.
        if (before != State::Connecting && !down_)
            grace_.start();
        break;
    case State::Lost:
    case State::Ended:
        grace_.stop();
        setDown(true, status_.sentence);
        break;
    case State::Up:
    case State::Unknown:
        grace_.stop();
        // An unknown state clears the flag too, but a return is told only for an up, so an earlier
        // loss stays open until then.
        setDown(false, status_.sentence);
        break;
    }
}

// The told loss is kept on purpose: after a new link, an up still tells the return, and another
// loss is not told twice.
void SourceWatch::linkClosed() {
    grace_.stop();
    status_ = {};
    toldPartly_ = false;
    allUp_ = false;
    if (down_) {
        down_ = false;
        emit downChanged(false);
    }
}

void SourceWatch::setDown(bool down, const QByteArray& sentence) {
    if (down != down_) {
        down_ = down;
        emit downChanged(down);
    }
    if (down && !toldLost_) {
        toldLost_ = true;
        emit lost(sentence);
    } else if (!down && toldLost_ && status_.state == HostSourceStatus::State::Up) {
        // A return with 2 of 3 sources up tells back() alone; the partly flag then lets a later 3
        // of 3 tell back() once more.
        toldLost_ = false;
        toldPartly_ = status_.partlyUp(); // the sentence says which are not
        emit back(sentence);
    } else if (!down && status_.state == HostSourceStatus::State::Up) {
        // Sources that come up one after another at the start are no loss.
        if (status_.partlyUp() && allUp_ && !toldPartly_) {
            toldPartly_ = true;
            emit partlyLost(sentence);
        } else if (!status_.partlyUp() && toldPartly_) {
            toldPartly_ = false;
            emit back(sentence);
        }
    }
    // Updated last, because the test for a partial loss needs what the previous up said.
    if (status_.state == HostSourceStatus::State::Up)
        allUp_ = !status_.partlyUp();
}

} // namespace monitor
