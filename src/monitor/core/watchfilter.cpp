#include "monitor/core/watchfilter.h"

namespace monitor {
namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';
} // namespace

QByteArray NormaliseLineEnds(QByteArrayView text, LineEndState& st) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + 2);
    bool lastIsCr = st.LastChar.size() == 1 && st.LastChar[0] == CR;
    bool emitted = false;
    char last = 0;
    for (const char c : text) {
        if (c == '\0')
            continue;
        if (st.SkipNextLf) {
            st.SkipNextLf = false;
            if (c == LF)
                continue;
        }
        if (c == LF && !lastIsCr)
            out.append(CR);
        else if (lastIsCr && c != LF)
            out.append(LF);
        out.append(c);
        lastIsCr = c == CR;
        last = c;
        emitted = true;
    }
    if (emitted)
        st.LastChar = QByteArray(1, last);
    if (lastIsCr) {
        out.append(LF);
        st.LastChar = QByteArray(1, LF);
        st.SkipNextLf = true;
    }
    return out;
}

std::optional<QByteArray> WatchFilter::FilterArrival(const QByteArray& arrival,
                                                     const QByteArray& watchText,
                                                     const QString& monitorDdeMode,
                                                     qsizetype tailNeeded) {
    Q_UNUSED(tailNeeded);
    if (watchText.isEmpty())
        return std::nullopt;
    // Exact, case-sensitive, on the text as it arrived (before NULs go).
    if (arrival.indexOf(watchText) < 0)
        return std::nullopt;
    QByteArrayView a(arrival);
    if (monitorDdeMode == QLatin1String("TRUE"))
        a = a.sliced(1); // the host's port character
    if (a.isEmpty())
        return std::nullopt;
    return NormaliseLineEnds(a, state_);
}

} // namespace monitor
