// Any bytes as a KISS stream, fed in pieces whose size the first byte
// chooses: the frames and problems are the same as from the stream fed at
// once, and every frame decodes to a defined result whose monitor text has
// the form a viewer expects.
#include "common/ax25frame.h"
#include "common/monitortext.h"
#include "fuzz/fuzzcheck.h"
#include "kiss/kissdeframer.h"

using namespace packethost;
using namespace packethost::kiss;

namespace {

bool sameItem(const KissDeframer::Item& a, const KissDeframer::Item& b) {
    return a.problem == b.problem && a.port == b.port && a.command == b.command && a.data == b.data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0];
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

    KissDeframer whole(kMaxFrameLength);
    const QList<KissDeframer::Item> expected = whole.feed(stream);
    KissDeframer pieces(kMaxFrameLength);
    QList<KissDeframer::Item> items;
    for (qsizetype at = 0; at < stream.size(); at += piece)
        items += pieces.feed(stream.sliced(at, std::min(piece, stream.size() - at)));
    FUZZ_CHECK(items.size() == expected.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        FUZZ_CHECK(sameItem(items[i], expected[i]));
    FUZZ_CHECK(whole.reset() == pieces.reset());

    for (const KissDeframer::Item& item : items) {
        FUZZ_CHECK(item.data.size() <= kMaxFrameLength);
        FUZZ_CHECK(item.port >= 0 && item.port <= 15 && item.command >= 0 && item.command <= 15);
        if (item.problem != KissDeframer::Problem::None)
            continue;
        const DecodeResult r = decodeAx25(item.data);
        FUZZ_CHECK(r.frame.has_value() == (r.error == DecodeError::None));
        FUZZ_CHECK(describe(r.error) != nullptr);
        if (!r.frame)
            continue;
        FUZZ_CHECK(r.frame->digipeaters.size() <= kMaxDigipeaters);
        const QByteArray text = monitorText(*r.frame);
        FUZZ_CHECK(text.startsWith("fm "));
        FUZZ_CHECK(text.endsWith('\r'));
        FUZZ_CHECK(!text.contains('\n'));
    }
    return 0;
}
