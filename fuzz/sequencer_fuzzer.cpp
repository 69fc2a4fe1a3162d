// Numbered updates in any order, repeated or skipped, through the sequencer:
// what it releases comes in strictly rising order, each number once, and an
// update that is next in line is released at once.
//
// Input: operations, each a byte; bit 0 set: take every update that is
// ready; otherwise accept an update whose number is the next expected one
// plus a distance (bits 1-2 choose 0, the next byte, the next two bytes, or
// eight bytes taken as the number itself) and whose payload is bits 3-7
// long. The payload is prefixed with its number, to check what comes out.
#include "fuzz/fuzzcheck.h"
#include "platform/dde/updatesequencer.h"

#include <cstring>

using platform::dde::UpdateSequencer;

namespace {

quint64 numberOf(const QByteArray& update) {
    quint64 n = 0;
    FUZZ_CHECK(update.size() >= qsizetype(sizeof n));
    std::memcpy(&n, update.constData(), sizeof n);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    UpdateSequencer seq;
    bool releasedAny = false;
    quint64 lastReleased = 0;
    auto takeReady = [&] {
        while (const std::optional<QByteArray> u = seq.takeNext()) {
            const quint64 n = numberOf(*u);
            FUZZ_CHECK(!releasedAny || n > lastReleased);
            FUZZ_CHECK(seq.next() == n + 1);
            releasedAny = true;
            lastReleased = n;
        }
    };
    size_t at = 0;
    while (at < size) {
        const unsigned char op = data[at++];
        if (op & 1) {
            takeReady();
            continue;
        }
        static constexpr size_t kWidths[] = {0, 1, 2, 8};
        const size_t width = std::min(kWidths[(op >> 1) & 3], size - at);
        quint64 value = 0;
        std::memcpy(&value, data + at, width); // little-endian, as on the machines we run on
        at += width;
        const quint64 number = width == 8 ? value : seq.next() + value;
        const size_t length = std::min<size_t>(op >> 3, size - at);
        QByteArray update(reinterpret_cast<const char*>(&number), sizeof number);
        update.append(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;

        const quint64 nextBefore = seq.next();
        seq.accept(number, update);
        FUZZ_CHECK(seq.held() <= UpdateSequencer::kMaxHeld);
        if (number == nextBefore) {
            const std::optional<QByteArray> u = seq.takeNext();
            FUZZ_CHECK(u && numberOf(*u) == number);
            FUZZ_CHECK(!releasedAny || number > lastReleased);
            releasedAny = true;
            lastReleased = number;
        }
    }
    takeReady();
    return 0;
}
