#pragma once
// Tells the operator when the watched text is heard while the window is not
// active: a desktop notification (--notify), the bell (--bell), the text said
// aloud (--speak), or any of them together. With --notify it also tells when
// the link to the host is lost and back.
#include "monitor/core/notifyrule.h"

#include <QObject>

#include <cstdint>
#include <functional>

namespace monitor {

class frmfilt;
class NotificationSender;

// What tells of a hit.
struct Alerts {
    bool notify = false;
    bool bell = false;
    bool speak = false;
};

class Notifier : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<std::int64_t()>; // milliseconds, monotonic
    using Bell = std::function<void()>;
    using Speak = std::function<void(const QString& text)>;

    // Nothing at all happens unless one of the alerts is set. By default the
    // clock is a monotonic one, the bell the desktop's sound
    // (platform::DesktopBell), speech speech-dispatcher's.
    Notifier(frmfilt& window, Alerts alerts, Clock clock = {}, Bell ring = {}, Speak say = {});
    ~Notifier() override;

    NotificationSender* sender() const { return sender_; }

private:
    void arrivalShown(const QByteArray& text);
    void activateWindow(const QString& activationToken);

    frmfilt& window_;
    NotifyRule rule_;
    Clock clock_;
    Bell bell_;
    Speak say_;
    NotificationSender* sender_ = nullptr;
};

} // namespace monitor
