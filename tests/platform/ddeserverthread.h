#pragma once
// A DDE server on a thread of its own, so that a test's client can make its
// blocking calls from the main thread and be answered.
#include "platform/dde/ddeserver.h"

#include <QThread>
#include <functional>

class DdeServerThread {
public:
    DdeServerThread() {
        anchor_.moveToThread(&thread_);
        thread_.start();
    }
    ~DdeServerThread() {
        stop();
        thread_.quit();
        thread_.wait();
    }

    // Runs f on the server's thread and waits for it.
    void run(const std::function<void()>& f) {
        QMetaObject::invokeMethod(&anchor_, f, Qt::BlockingQueuedConnection);
    }

    bool start(const QString& application, const QString& topic, const QStringList& items,
               QString* error = nullptr) {
        bool ok = false;
        run([&] {
            server = new platform::dde::DdeServer(application);
            server->addTopic(topic, items);
            ok = server->start(error);
        });
        return ok;
    }
    void stop() {
        if (server)
            run([this] {
                delete server;
                server = nullptr;
            });
    }

    platform::dde::DdeServer* server = nullptr; // lives on the server's thread

private:
    QThread thread_;
    QObject anchor_;
};
