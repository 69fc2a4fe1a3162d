// A watch fed a sequence of arrivals, both views kept as the window keeps
// them. An arrival is shown exactly when it holds exact text. After every
// arrival each view holds no NUL, at most the cap, and only CR LF line ends;
// only a view that was cut may begin with the LF of a pair.
//
// Input: one byte of mode (bit 0: "TRUE"), watch text length (bits 1-3) and
// callsign matching (bit 4, taken when the watch text has a callsign's form),
// the watch text, then arrivals, each a flag byte (bit 0: Clear empties the
// first view first), a 16-bit little-endian length and that many bytes.
#include "fuzz/fuzzcheck.h"
#include "monitor/core/viewcap.h"
#include "monitor/core/watchfilter.h"

namespace {

struct View {
    QByteArray text;
    bool cut = false;

    void append(const QByteArray& out) {
        const QByteArray next = monitor::appendCapped(text, out);
        const bool cutNow = next.size() != text.size() + out.size();
        // Uncut, the text before the append was checked already; its last
        // byte is checked again with what now follows it.
        const qsizetype from = cutNow ? 0 : std::max<qsizetype>(text.size() - 1, 0);
        cut = cut || cutNow;
        text = next;
        FUZZ_CHECK(text.size() <= monitor::kViewCap);
        for (qsizetype i = from; i < text.size(); ++i) {
            FUZZ_CHECK(text[i] != '\0');
            if (text[i] == '\r')
                FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
            if (text[i] == '\n')
                FUZZ_CHECK((i > 0 && text[i - 1] == '\r') || (i == 0 && cut));
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const QString mode = data[0] & 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    size_t at = 1;
    const size_t watchLength = std::min<size_t>((data[0] >> 1) & 7, size - at);
    const QByteArray watch(bytes + at, qsizetype(watchLength));
    at += watchLength;

    monitor::WatchFilter filter;
    const bool callsign = (data[0] & 16) && monitor::isCallsignForm(watch);
    if (callsign)
        filter.setMatch(monitor::WatchMatch::Callsign);
    View text2, text4;
    while (at + 3 <= size) {
        const unsigned char flags = data[at];
        const size_t length = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        const QByteArray arrival(bytes + at + 3, qsizetype(length));
        at += 3 + length;
        if (flags & 1)
            text2.text.clear();
        const QByteArray* out = filter.FilterArrival(arrival, watch, mode);
        if (watch.isEmpty() ||
            (callsign ? !arrival.toLower().contains(watch.toLower()) : !arrival.contains(watch)))
            FUZZ_CHECK(!out);
        // And exact text is shown wherever it stands, unless the port
        // character was all there was.
        if (!callsign && !watch.isEmpty() && arrival.contains(watch) &&
            (mode != QLatin1String("TRUE") || arrival.size() > 1))
            FUZZ_CHECK(out);
        if (!out)
            continue;
        text2.append(*out);
        text4.append(*out);
    }
    return 0;
}
