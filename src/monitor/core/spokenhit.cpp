#include "monitor/core/spokenhit.h"

#include <QStringList>

namespace monitor {
namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A base callsign: 3 to 7 letters and digits, at least one of each.
bool isBaseCallsign(QStringView text) {
    if (text.size() < 3 || text.size() > 7)
        return false;
    bool letter = false, digit = false;
    for (const QChar c : text) {
        letter = letter || isAsciiLetter(c);
        digit = digit || isAsciiDigit(c);
        if (!isAsciiLetter(c) && !isAsciiDigit(c))
            return false;
    }
    return letter && digit;
}

// An SSID 0 to 15, without a leading zero; -1 when text is none.
int ssid(QStringView text) {
    if (text.isEmpty() || text.size() > 2 || (text.size() == 2 && text[0] == QLatin1Char('0')))
        return -1;
    for (const QChar c : text)
        if (!isAsciiDigit(c))
            return -1;
    const int value = text.toInt();
    return value <= 15 ? value : -1;
}

// The text as one line: a pattern's match is radio text, and line ends or
// other control characters have no business in what the speech server reads.
QString oneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return line.simplified();
}

} // namespace

QByteArray heardText(const QByteArray& shown, const QByteArray& watchText, WatchMatch mode) {
    if (mode == WatchMatch::Exact)
        return watchText;
    WatchMatcher matcher;
    QList<ByteRange> found;
    if (!matcher.prepare(mode, watchText).isEmpty() ||
        matcher.findAll(shown, found) != MatchResult::Hit || found.isEmpty())
        return watchText;
    return shown.sliced(found.front().start,
                        qMin<qsizetype>(found.front().length, kSpokenMatchMax));
}

QString spokenHit(const QString& watchText) {
    const QString text = oneLine(watchText);
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    const QStringView base = QStringView(text).left(dash < 0 ? text.size() : dash);
    const int number = dash < 0 ? 0 : ssid(QStringView(text).sliced(dash + 1));
    if (!isBaseCallsign(base) || number < 0)
        return text + QStringLiteral(" heard");
    QStringList spoken;
    for (const QChar c : base)
        spoken << QString(c.toUpper());
    QString said = spoken.join(QStringLiteral(", "));
    if (dash >= 0)
        said += QStringLiteral(", dash %1").arg(number);
    return said + QStringLiteral(" heard");
}

} // namespace monitor
