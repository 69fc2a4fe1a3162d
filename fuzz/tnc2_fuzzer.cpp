// Any bytes as an APRS-IS server's stream of lines, fed in pieces whose size
// the first byte chooses: the monitor texts are the same as from the stream
// fed at once, and each has the form a viewer expects.
#include "fuzz/fuzzcheck.h"
#include "fuzz/sourcesfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> texts = sourcesfuzz::aprsIsStream(input);
    if (size > 0) {
        QByteArray whole = input.toByteArray();
        whole[0] = char(0xff);
        if (size <= 1021)
            FUZZ_CHECK(sourcesfuzz::aprsIsStream(whole) == texts);
    }
    for (const QByteArray& text : texts) {
        FUZZ_CHECK(text.startsWith("fm ") && text.contains(" to ") &&
                   text.contains(" (APRS-IS)\r"));
        FUZZ_CHECK(text.endsWith('\r') && !text.contains('\n'));
    }
    return 0;
}
