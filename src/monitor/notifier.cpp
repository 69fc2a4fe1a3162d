/*
 * Turns arrivals that the window shows into a bell, speech or a desktop notification. The
 * constructor sets up only the outputs asked for, so a null sender_ or an empty bell_ or say_
 * means that output is not used. arrivalShown() asks rule_ for a decision and feeds the outputs
 * from it. Losses and returns of the link or the source go straight from their signals to the
 * sender, past the rule, and a click on a notification comes back through activateWindow().
 */
#include "monitor/notifier.h"

#include "monitor/core/spokenhit.h"
#include "monitor/frmfilt.h"
#include "monitor/notificationsender.h"
#include "monitor/soundalerts.h"
#include "platform/system/ansi.h"
#include "platform/widgets/linkbox.h"
#include "platform/widgets/windowactivation.h"
#include "resources/programicon.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace monitor {

Notifier::Notifier(frmfilt& window, Alerts alerts, Clock clock, Bell ring, Speak say)
    : window_(window), clock_(std::move(clock)) {
    const auto [notify, bell, speak] = alerts;
    // Nothing is connected in this case, so arrivals never reach the rule.
    if (!notify && !bell && !speak)
        return;
    if (!clock_) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        // The lambda shares ownership of the timer, which thus lives as long as clock_ and counts
        // milliseconds from this construction.
        clock_ = [timer] { return std::int64_t(timer->elapsed()); };
    }
    if (bell)
        bell_ = ring ? std::move(ring) : soundBell();
    if (speak)
        say_ = say ? std::move(say) : speechSayer(this);
    if (notify) {
        sender_ = new NotificationSender(QDBusConnection::sessionBus(),
                                         resources::programIcon().pixmap(32).toImage(), this);
        // The server sounds a new notification, unless the bell does.
        sender_->setHitSound(platform::DesktopBell::eventIds().constFirst(), bell);
        connect(sender_, &NotificationSender::status, this, [](const QString& line) {
            std::fprintf(stderr, "skimbrel: %s\n", line.toLocal8Bit().constData());
            std::fflush(stderr);
        });
        connect(sender_, &NotificationSender::activated, this, &Notifier::activateWindow);
        // Has to follow the status connection: checkService() can emit status at once, and the
        // sender does not repeat a failure until a notification has succeeded in between.
        sender_->checkService();
        // Told whether or not the window is active: a lost host looks like a
        // quiet channel otherwise.
        connect(window.Text1, &platform::LinkBox::linkClosed, this, [this] {
            sender_->showLink(QStringLiteral("Skimbrel: the link to the host is lost"), QString(),
                              false);
        });
        connect(window.Text1, &platform::LinkBox::linkRestored, this, [this] {
            // True puts this in place of the loss notice; if no link notification was ever shown,
            // the sender drops it.
            sender_->showLink(QStringLiteral("Skimbrel: the link to the host is back"), QString(),
                              true);
        });
        // So is a host whose source is lost, for the same reason.
        connect(&window.sourceWatch, &SourceWatch::lost, this, [this](const QByteArray& why) {
            sender_->showSource(QStringLiteral("Skimbrel: the host has lost its source"),
                                platform::ansiToUnicode(why), false);
        });
        // One of several: the caption stays, the notification tells which.
        connect(&window.sourceWatch, &SourceWatch::partlyLost, this, [this](const QByteArray& why) {
            // Uses the same slot as a full loss, so the notice that the source is back replaces
            // whichever of the two was sent last.
            sender_->showSource(QStringLiteral("Skimbrel: the host has lost one of its sources"),
                                platform::ansiToUnicode(why), false);
        });
        connect(&window.sourceWatch, &SourceWatch::back, this, [this](const QByteArray& why) {
            sender_->showSource(QStringLiteral("Skimbrel: the host's source is back"),
                                platform::ansiToUnicode(why), true);
        });
    }
    connect(&window, &frmfilt::arrivalShown, this, &Notifier::arrivalShown);
}

Notifier::~Notifier() = default;

void Notifier::arrivalShown(const QByteArray& text) {
    // The operator at any window of this copy (the main window or one of its
    // dialogs over it) sees the hit already.
    const bool active = QApplication::activeWindow() != nullptr;
    const NotifyRule::Decision decision = rule_.hit(clock_(), active);
    if (decision.action == NotifyRule::Action::Quiet)
        return;
    // An Update passes by the bell and the speech and only rewrites the notification, so hits the
    // rule counts as updates make no new noise.
    if (bell_ && decision.action == NotifyRule::Action::Send)
        bell_();
    if (say_ && decision.action == NotifyRule::Action::Send)
        say_(spokenHit(platform::ansiToUnicode(
            heardText(text, window_.state.WatchText, window_.filter.match()))));
    if (sender_) {
        sender_->show(
            notificationSummary(platform::ansiToUnicode(window_.state.WatchText)),
            notificationBody(notificationText(text, window_.state.WatchText, &platform::ansiChar),
                             decision.count),
            decision.action == NotifyRule::Action::Update);
    }
}

void Notifier::activateWindow(const QString& activationToken) {
    platform::activateWindow(&window_, activationToken);
}

} // namespace monitor
