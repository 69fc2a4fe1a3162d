#pragma once
// When the operator is told that the watched text was heard, and what the
// notification says. No bus and no window here: the caller passes the time
// and whether the window is active.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace monitor {

class NotifyRule {
public:
    // One notification at most per this many milliseconds; later hits within
    // it update that notification.
    static constexpr std::int64_t kQuietMs = 30000;

    enum class Action {
        Quiet,  // the window is active: the operator sees the hit already
        Send,   // a new notification
        Update, // the notification of this period again, with the new count
    };
    struct Decision {
        Action action = Action::Quiet;
        int count = 0; // hits told in this period, this one included
    };

    // One shown arrival at nowMs on a monotonic clock.
    Decision hit(std::int64_t nowMs, bool windowActive);

private:
    bool started_ = false;
    std::int64_t periodStart_ = 0;
    int count_ = 0;
};

// Maximum length of the body's line, in characters.
constexpr int kNotificationLineMax = 200;

// "Skimbrel: 'TEXT' heard".
QString notificationSummary(const QString& watchText);

// The first line of the shown text that has anything left once control
// characters are dropped, decoded byte by byte with decode, at most
// kNotificationLineMax characters. Only that line is decoded, however long
// the text.
QString notificationLine(const QByteArray& shown, QChar (*decode)(unsigned char));

// The text that names the hit: the first line as notificationLine gives it
// and, when watchText is first found on a later line, that line too, below
// it and under the same rules. Only those two lines are decoded.
QString notificationText(const QByteArray& shown, const QByteArray& watchText,
                         QChar (*decode)(unsigned char));

// The body for a hit counted count times in its period: the line, and from the
// second hit on the count below it.
QString notificationBody(const QString& line, int count);

} // namespace monitor
