/*
 * Asks the compositor for one activation token and blocks the calling thread meanwhile. A
 * roundtrip lets the registry listener bind the activation global; then a token request is
 * committed and waitForAnswer pumps events until done() stores the string. The listeners reach
 * their state through the Session pointer they were registered with, and its destructor cleans up
 * on every return path. Built without SKIMBREL_HAVE_WAYLAND_CLIENT, the function yields nothing.
 */
#include "platform/widgets/activationtoken.h"

#ifdef SKIMBREL_HAVE_WAYLAND_CLIENT

#include "xdg-activation-v1-client-protocol.h"

#include <QElapsedTimer>

#include <cstring>
#include <poll.h>
#include <wayland-client.h>

namespace platform {
namespace {

constexpr int kAnswerWaitMs = 1000;

struct Session {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    xdg_activation_v1* activation = nullptr;
    xdg_activation_token_v1* token = nullptr;
    std::optional<QString> answer;

    // Proxies go before the display because destroying them still uses the connection. An early
    // return leaves later members null, and those are skipped.
    ~Session() {
        if (token)
            xdg_activation_token_v1_destroy(token);
        if (activation)
            xdg_activation_v1_destroy(activation);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* s = static_cast<Session*>(data);
    if (!s->activation && std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
        s->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}
void globalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{global, globalRemove};

void done(void* data, xdg_activation_token_v1*, const char* token) {
    static_cast<Session*>(data)->answer = QString::fromUtf8(token);
}
const xdg_activation_token_v1_listener kToken{done};

// Dispatches until the token came or the time is up.
bool waitForAnswer(Session& s) {
    QElapsedTimer clock;
    clock.start();
    while (!s.answer) {
        // The limit covers the whole wait: if unrelated events wake poll after 300 ms, the next
        // round gets at most 700.
        const qint64 left = kAnswerWaitMs - clock.elapsed();
        if (left <= 0)
            return false;
        // prepare_read fails while events are queued, so they are dispatched first. That may
        // already deliver the token, hence the second look at answer before sleeping. Each
        // successful prepare needs a read or a cancel.
        while (wl_display_prepare_read(s.display) != 0)
            if (wl_display_dispatch_pending(s.display) < 0)
                return false;
        if (s.answer) {
            wl_display_cancel_read(s.display);
            break;
        }
        // Sends the buffered commit; otherwise poll could wait for a reply to an unsent request.
        wl_display_flush(s.display);
        pollfd fd{wl_display_get_fd(s.display), POLLIN, 0};
        if (poll(&fd, 1, int(left)) <= 0) {
            wl_display_cancel_read(s.display);
            return false;
        }
        if (wl_display_read_events(s.display) < 0 || wl_display_dispatch_pending(s.display) < 0)
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> requestActivationToken(const QString& appId) {
    Session s;
    s.display = wl_display_connect(nullptr);
    if (!s.display)
        return std::nullopt;
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &kRegistry, &s);
    if (wl_display_roundtrip(s.display) < 0 || !s.activation)
        return std::nullopt;
    s.token = xdg_activation_v1_get_activation_token(s.activation);
    xdg_activation_token_v1_add_listener(s.token, &kToken, &s);
    if (!appId.isEmpty())
        xdg_activation_token_v1_set_app_id(s.token, appId.toUtf8().constData());
    xdg_activation_token_v1_commit(s.token);
    if (!waitForAnswer(s))
        return std::nullopt;
    return s.answer;
}

} // namespace platform

#else

namespace platform {

std::optional<QString> requestActivationToken(const QString&) {
    return std::nullopt;
}

} // namespace platform

#endif
