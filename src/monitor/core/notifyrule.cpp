#include "monitor/core/notifyrule.h"

namespace monitor {

NotifyRule::Decision NotifyRule::hit(std::int64_t nowMs, bool windowActive) {
    if (windowActive)
        return {Action::Quiet, count_};
    if (!started_ || nowMs - periodStart_ >= kQuietMs) {
        started_ = true;
        periodStart_ = nowMs;
        count_ = 1;
        return {Action::Send, count_};
    }
    ++count_;
    return {Action::Update, count_};
}

QString NotificationSummary(const QString& watchText) {
    return QStringLiteral("Skimbrel: '") + watchText + QStringLiteral("' heard");
}

QString NotificationLine(const QByteArray& shown, QChar (*decode)(unsigned char)) {
    QString line;
    for (const char byte : shown) {
        if (byte == '\r' || byte == '\n') {
            if (!line.isEmpty())
                break;
            continue;
        }
        const QChar c = decode(static_cast<unsigned char>(byte));
        if (c.category() == QChar::Other_Control)
            continue;
        line.append(c);
        if (line.size() == kNotificationLineMax)
            break;
    }
    return line;
}

QString NotificationBody(const QString& line, int count) {
    if (count < 2)
        return line;
    return line + QStringLiteral("\n(%1 hits)").arg(count);
}

} // namespace monitor
