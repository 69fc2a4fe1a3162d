#include "platform/sound/speech.h"

#if __has_include(<speech-dispatcher/libspeechd.h>)
#include <speech-dispatcher/libspeechd.h>
#define SKIMBREL_HAVE_SPEECHD 1
#endif

#include <QThread>

#include <dlfcn.h>
#include <signal.h>

#include <cstdlib>
#include <ctime>

namespace platform {

#ifdef SKIMBREL_HAVE_SPEECHD

namespace {

template <typename F> bool resolve(void* handle, const char* name, F* f) {
    *f = reinterpret_cast<F>(dlsym(handle, name));
    return *f != nullptr;
}

// libspeechd writes to its socket with plain write(): a server that has gone
// would end the program with SIGPIPE. Held back while the calls run, and a
// SIGPIPE they raised is taken off again; the call then fails as it should.
class NoSigpipe {
public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~NoSigpipe() {
        if (!alreadyPending_) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool alreadyPending_ = false;
};

} // namespace

// The library and one connection, used from one thread at a time.
class Speech::Voice {
public:
    Voice(QString clientName, QString library)
        : clientName_(std::move(clientName)), library_(std::move(library)) {}
    ~Voice() {
        NoSigpipe guard;
        close();
        // The library stays loaded for the life of the process, as
        // libcanberra does.
    }

    // Empty once connected, otherwise why not.
    QString connect() {
        QString why;
        if (!load(&why))
            return why;
        NoSigpipe guard;
        open(&why);
        return why;
    }

    QString say(const QString& text) {
        QString why;
        if (!load(&why))
            return why;
        NoSigpipe guard;
        // A server that ended (its idle time out, a restart) is started again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!open(&why))
                return why;
            if (say_(connection_, SPD_MESSAGE, text.toUtf8().constData()) >= 0)
                return QString();
            why = QStringLiteral("speech-dispatcher refused the text");
            close();
        }
        return why;
    }

private:
    bool load(QString* why) {
        if (open_)
            return true;
        if (!handle_)
            handle_ = dlopen(library_.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            *why = QStringLiteral("libspeechd could not be loaded: %1")
                       .arg(QString::fromLocal8Bit(dlerror()));
            return false;
        }
        if (!resolve(handle_, "spd_open2", &open_) || !resolve(handle_, "spd_say", &say_) ||
            !resolve(handle_, "spd_close", &close_)) {
            open_ = nullptr;
            *why = QStringLiteral("%1 lacks a call Skimbrel needs").arg(library_);
            return false;
        }
        return true;
    }

    bool open(QString* why) {
        if (connection_)
            return true;
        char* error = nullptr;
        // The default address, and the server started when none runs.
        connection_ = open_(clientName_.toUtf8().constData(), "main", nullptr, SPD_MODE_SINGLE,
                            nullptr, 1, &error);
        if (!connection_)
            *why = QStringLiteral("speech-dispatcher did not answer: %1")
                       .arg(error ? QString::fromLocal8Bit(error).simplified()
                                  : QStringLiteral("no reason given"));
        std::free(error);
        return connection_ != nullptr;
    }

    void close() {
        if (connection_)
            close_(connection_);
        connection_ = nullptr;
    }

    QString clientName_;
    QString library_;
    void* handle_ = nullptr;
    decltype(&spd_open2) open_ = nullptr;
    decltype(&spd_say) say_ = nullptr;
    decltype(&spd_close) close_ = nullptr;
    SPDConnection* connection_ = nullptr;
};

#else // built without libspeechd's header

class Speech::Voice {
public:
    Voice(QString, QString) {}
    QString connect() { return say(QString()); }
    QString say(const QString&) {
        return QStringLiteral("this build of Skimbrel has no speech-dispatcher support");
    }
};

#endif

Speech::Speech(QString clientName, QString library, QObject* parent)
    : QObject(parent), voice_(std::make_unique<Voice>(std::move(clientName), std::move(library))),
      thread_(new QThread(this)), worker_(new QObject) {
    thread_->setObjectName(QStringLiteral("speech"));
    worker_->moveToThread(thread_);
    thread_->start();
}

Speech::~Speech() {
    // A say under way ends first; what still waits is dropped.
    thread_->requestInterruption();
    thread_->quit();
    thread_->wait();
    delete worker_; // with the says that still wait
}

void Speech::connectNow() {
    QMetaObject::invokeMethod(
        worker_,
        [this] {
            const QString why = voice_->connect();
            if (!why.isEmpty())
                QMetaObject::invokeMethod(
                    this, [this, why] { emit done(why); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void Speech::say(const QString& text) {
    QMetaObject::invokeMethod(
        worker_,
        [this, text] {
            if (QThread::currentThread()->isInterruptionRequested())
                return;
            const QString why = voice_->say(text);
            QMetaObject::invokeMethod(
                this, [this, why] { emit done(why); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace platform
