/*
 * Carries stop signals from the handler to the event loop through a pipe kept in file-level
 * variables, since a signal handler is given no object to work on. The constructor makes the pipe
 * and its notifier before it installs the handlers; the destructor takes them down in the opposite
 * order. An open pipe marks the one active instance.
 */
#include "packethost/stopsignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace packethost {

namespace {
int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal) {
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a stop to act on.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
    errno = saved;
}
} // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // A second instance, or a pipe that cannot be made, leaves notifier_ null: this object then
    // emits nothing and its destructor leaves the handlers alone.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

StopSignals::~StopSignals() {
    if (!notifier_)
        return;
    // The handlers go before the pipe, or a late signal would write to a closed descriptor.
    for (const int s : kSignals)
        std::signal(s, SIG_DFL);
    delete notifier_;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

QString StopSignals::nameOf(int signal) {
    switch (signal) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}

void StopSignals::readPipe() {
    unsigned char number = 0;
    // The read end does not block, so the loop ends once the pipe is empty.
    while (::read(g_pipe[0], &number, 1) == 1)
        emit received(number);
}

} // namespace packethost
