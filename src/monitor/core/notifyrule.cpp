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

QString notificationSummary(const QString& watchText) {
    return QStringLiteral("Skimbrel: '") + watchText + QStringLiteral("' heard");
}

namespace {

bool isLineEnd(char byte) {
    return byte == '\r' || byte == '\n';
}

// One line (no line ends in it) with its control characters dropped, at most
// kNotificationLineMax characters.
QString decodeLine(QByteArrayView raw, QChar (*decode)(unsigned char)) {
    QString line;
    for (const char byte : raw) {
        const QChar c = decode(static_cast<unsigned char>(byte));
        if (c.category() == QChar::Other_Control)
            continue;
        line.append(c);
        if (line.size() == kNotificationLineMax)
            break;
    }
    return line;
}

// Calls visit(raw line, position) for each line of text, line ends left
// out, until it returns true.
template <typename Visit> void forEachLine(QByteArrayView text, Visit visit) {
    qsizetype begin = 0;
    const qsizetype n = text.size();
    while (begin < n) {
        qsizetype end = begin;
        while (end < n && !isLineEnd(text[end]))
            ++end;
        if (end > begin && visit(text.sliced(begin, end - begin), begin))
            return;
        begin = end + 1;
    }
}

struct FirstLine {
    QString text;
    qsizetype end = 0; // where the raw line ends in the shown text
};

FirstLine firstLine(QByteArrayView shown, QChar (*decode)(unsigned char)) {
    FirstLine first;
    forEachLine(shown, [&](QByteArrayView raw, qsizetype at) {
        first.text = decodeLine(raw, decode);
        first.end = at + raw.size();
        return !first.text.isEmpty();
    });
    return first;
}

} // namespace

QString notificationLine(const QByteArray& shown, QChar (*decode)(unsigned char)) {
    return firstLine(shown, decode).text;
}

QString notificationText(const QByteArray& shown, const QByteArray& watchText,
                         QChar (*decode)(unsigned char)) {
    const FirstLine first = firstLine(shown, decode);
    if (first.text.isEmpty() || watchText.isEmpty())
        return first.text;
    QString text = first.text;
    forEachLine(shown, [&](QByteArrayView raw, qsizetype at) {
        if (raw.indexOf(watchText) < 0)
            return false;
        // Found on the first line, or on one before it that shows nothing,
        // the watched text needs no second line.
        if (at >= first.end) {
            const QString line = decodeLine(raw, decode);
            if (!line.isEmpty())
                text += QLatin1Char('\n') + line;
        }
        return true;
    });
    return text;
}

QString notificationBody(const QString& line, int count) {
    if (count < 2)
        return line;
    return line + QStringLiteral("\n(%1 hits)").arg(count);
}

} // namespace monitor
