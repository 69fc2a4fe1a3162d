#pragma once
// Tells the operator when the watched text is heard while the window is not
// active: a desktop notification (--notify), the bell (--bell), or both.
// With --notify it also tells when the link to the host is lost and back.
#include "monitor/core/notifyrule.h"

#include <QObject>

#include <cstdint>
#include <functional>

namespace monitor {

class frmfilt;
class NotificationSender;

class Notifier : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>; // milliseconds, monotonic
    using Bell = std::function<void()>;

    // Nothing at all happens unless notify or bell is set. By default the
    // clock is a monotonic one, the bell QApplication::beep().
    Notifier(frmfilt& window, bool notify, bool bell, Clock clock = {}, Bell ring = {});
    ~Notifier() override;

    NotificationSender* sender() const { return sender_; }

private:
    void arrivalShown(const QByteArray& text);
    void activateWindow(const QString& activationToken);

    frmfilt& window_;
    NotifyRule rule_;
    Clock clock_;
    Bell bell_;
    NotificationSender* sender_ = nullptr;
};

} // namespace monitor
