// Any bytes as an AGW TNC's stream, fed in pieces whose size the first byte
// chooses: the monitor texts are the same as from the stream fed at once,
// and each has the form a viewer expects.
#include "fuzz/fuzzcheck.h"
#include "fuzz/sourcesfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> texts = sourcesfuzz::agwStream(input);
    if (size > 0) {
        QByteArray whole = input.toByteArray();
        whole[0] = char(0xff); // the largest pieces: at most a few
        if (size <= 1021)
            FUZZ_CHECK(sourcesfuzz::agwStream(whole) == texts);
    }
    for (const QByteArray& text : texts) {
        FUZZ_CHECK(text.startsWith("fm ") && text.contains(" to "));
        FUZZ_CHECK(text.endsWith('\r') && !text.contains('\n'));
    }
    return 0;
}
