#pragma once
// Text said aloud by speech-dispatcher (libspeechd), which starts the speech
// server when none runs. The library is loaded on the first say, not linked:
// a program that never speaks needs no speech-dispatcher. The calls, which
// may wait for the server to start, run on a thread of their own.
#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace platform {

class Speech : public QObject {
    Q_OBJECT
public:
    // library: the file name to load; another one only in tests.
    explicit Speech(QString clientName, QString library = QStringLiteral("libspeechd.so.2"),
                    QObject* parent = nullptr);
    ~Speech() override;

    // Loads the library and connects (starting the speech server) ahead of
    // the first say, so that it is heard at once; a failure is a done(why).
    void connectNow();
    // Queues text to be said as a message: it waits for speech before it and
    // is not cut short by later messages.
    void say(const QString& text);

signals:
    // After each say, on this object's thread: empty when speech-dispatcher
    // took the text, otherwise why not, one line; after connectNow only when
    // it failed.
    void done(const QString& why);

private:
    class Voice;
    std::unique_ptr<Voice> voice_; // used on thread_ only
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr; // lives on thread_
};

} // namespace platform
