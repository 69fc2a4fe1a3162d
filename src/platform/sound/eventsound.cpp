#include "platform/sound/eventsound.h"

#if __has_include(<canberra.h>)
#include <canberra.h>
#define SKIMBREL_HAVE_CANBERRA 1
#endif

#include <dlfcn.h>

namespace platform {

#ifdef SKIMBREL_HAVE_CANBERRA

// The few calls used, looked up in the loaded library by their own types.
// The library stays loaded for the life of the process: its sound server
// backend runs threads and loads modules of its own.
struct EventSound::Api {
    void* handle = nullptr;
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_strerror) strerror = nullptr;
};

namespace {

template <typename F> bool resolve(void* handle, const char* name, F* f) {
    *f = reinterpret_cast<F>(dlsym(handle, name));
    return *f != nullptr;
}

} // namespace

EventSound::EventSound(QString library) : library_(std::move(library)) {}

EventSound::~EventSound() {
    close();
}

bool EventSound::load(QString* why) {
    if (api_)
        return true;
    auto api = std::make_unique<Api>();
    api->handle = dlopen(library_.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!api->handle) {
        *why = QString::fromLocal8Bit(dlerror());
        return false;
    }
    if (!resolve(api->handle, "ca_context_create", &api->create) ||
        !resolve(api->handle, "ca_context_open", &api->open) ||
        !resolve(api->handle, "ca_context_change_props", &api->changeProps) ||
        !resolve(api->handle, "ca_context_play", &api->play) ||
        !resolve(api->handle, "ca_context_destroy", &api->destroy) ||
        !resolve(api->handle, "ca_strerror", &api->strerror)) {
        *why = QStringLiteral("%1 lacks a call Skimbrel needs").arg(library_);
        return false;
    }
    api_ = std::move(api);
    return true;
}

bool EventSound::open(QString* why) {
    if (context_)
        return true;
    ca_context* context = nullptr;
    int error = api_->create(&context);
    if (error == CA_SUCCESS) {
        api_->changeProps(context, CA_PROP_APPLICATION_NAME, "Skimbrel", CA_PROP_APPLICATION_ID,
                          "org.skimbrel.Skimbrel", CA_PROP_APPLICATION_ICON_NAME, "skimbrel",
                          nullptr);
        // Connects to the sound server now, so that a missing one is told
        // as such rather than as a sound that failed.
        error = api_->open(context);
    }
    if (error != CA_SUCCESS) {
        if (context)
            api_->destroy(context);
        *why = QStringLiteral("no sound server answered: %1")
                   .arg(QString::fromUtf8(api_->strerror(error)));
        return false;
    }
    context_ = context;
    return true;
}

void EventSound::close() {
    if (context_)
        api_->destroy(static_cast<ca_context*>(context_));
    context_ = nullptr;
}

EventSound::Result EventSound::play(const QStringList& eventIds, const QString& description) {
    Result result;
    if (!load(&result.why)) {
        result.noLibrary = true;
        return result;
    }
    // A server that went away (restarted, say) leaves a context that fails:
    // one more try on a new connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!open(&result.why))
            return result;
        int error = CA_ERROR_NOTFOUND;
        for (const QString& id : eventIds) {
            error = api_->play(static_cast<ca_context*>(context_), 0, CA_PROP_EVENT_ID,
                               id.toUtf8().constData(), CA_PROP_EVENT_DESCRIPTION,
                               description.toUtf8().constData(), nullptr);
            if (error != CA_ERROR_NOTFOUND)
                break;
        }
        if (error == CA_SUCCESS) {
            result.played = true;
            result.why.clear();
            return result;
        }
        result.why =
            error == CA_ERROR_NOTFOUND
                ? QStringLiteral("the sound theme has none of %1 (sound-theme-freedesktop)")
                      .arg(eventIds.join(QStringLiteral(", ")))
                : QString::fromUtf8(api_->strerror(error));
        close();
        if (error == CA_ERROR_NOTFOUND || error == CA_ERROR_DISABLED)
            return result; // a new connection finds no more
    }
    return result;
}

#else // built without libcanberra's header

struct EventSound::Api {};

EventSound::EventSound(QString library) : library_(std::move(library)) {}
EventSound::~EventSound() = default;
bool EventSound::load(QString*) {
    return false;
}
bool EventSound::open(QString*) {
    return false;
}
void EventSound::close() {}

EventSound::Result EventSound::play(const QStringList&, const QString&) {
    return {false, true, QStringLiteral("this build of Skimbrel has no libcanberra support")};
}

#endif

} // namespace platform
