#pragma once
// A sound theme's event (message-new-instant, bell...) played through the
// session's sound server (PulseAudio, or PipeWire's pulse server) with
// libcanberra. The library is loaded on the first play, not linked: a
// program that never plays makes no connection and needs no libcanberra.
#include <QString>
#include <QStringList>

#include <memory>

namespace platform {

class EventSound {
public:
    struct Result {
        bool played = false;
        bool noLibrary = false; // libcanberra itself could not be loaded
        QString why;            // when not played: why not, one line
    };

    // library: the file name to load; another one only in tests.
    explicit EventSound(QString library = QStringLiteral("libcanberra.so.0"));
    ~EventSound();
    EventSound(const EventSound&) = delete;
    EventSound& operator=(const EventSound&) = delete;

    // Plays the first of eventIds that the sound theme has. Returns at once;
    // the sound goes on in the server.
    Result play(const QStringList& eventIds, const QString& description);

private:
    struct Api;
    bool load(QString* why);
    bool open(QString* why);
    void close();

    QString library_;
    std::unique_ptr<Api> api_;
    void* context_ = nullptr; // ca_context*
};

} // namespace platform
