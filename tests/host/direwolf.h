#pragma once
// The real Dire Wolf as a test's TNC: receive only, audio from standard
// input (no sound card), made by gen_packets from TNC2 lines. One run ends
// when its input does.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

namespace kisstest {

// A free TCP port on this machine below 49152: Dire Wolf 1.6 refuses higher
// port numbers for its AGW port and quietly falls back to its default.
quint16 freePortBelow49152();

// Raw 16-bit mono samples at 44100 Hz of every line, one after another
// (gen_packets takes <0xNN> for any byte), then a second of silence so that
// the last frame is decoded before the input ends. Empty on failure.
QByteArray packetAudio(const QString& dir, const QList<QByteArray>& lines);

// Why a Dire Wolf test cannot run: its network (as enterPrivateNetwork()
// described it) did not come up, or a program is missing. Empty when it can.
QString direWolfUnavailable(const QString& network);

class DireWolf {
public:
    // config: the lines after the audio settings (MYCALL, ports, IGate...);
    // ready: what it says once it serves.
    DireWolf(const QString& dir, QByteArray config, QByteArray ready);
    ~DireWolf();

    // Started and serving.
    bool start();
    // Waits until the log holds this text.
    bool waitForLog(const QByteArray& text, int ms = 20000);
    void play(const QByteArray& samples);
    // Ended by itself, with exit code 0.
    bool finishedCleanly();
    const QByteArray& log() const { return log_; }

private:
    QString dir_;
    QByteArray config_;
    QByteArray ready_;
    QProcess process_;
    QByteArray log_;
};

} // namespace kisstest
