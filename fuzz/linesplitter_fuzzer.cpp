// Any bytes through the line splitter, with a limit, a way with long lines
// and a piece size that the first three bytes choose: the lines are those
// of a plain byte-by-byte reference, whatever the pieces; each byte is
// looked at a bounded number of times; a skipped line is counted once.
// Inputs run far past one piece and past many limits (fuzz/run.sh gives
// this target a larger -max_len).
#include "common/linesplitter.h"
#include "fuzz/fuzzcheck.h"
#include "fuzz/linereference.h"

#include <QByteArrayView>
#include <algorithm>

using linefuzz::reference;
using packethost::LineSplitter;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 3)
        return 0;
    const qsizetype limit = 1 + (data[0] | (data[1] & 0x0f) << 8); // 1 to 4096
    const bool skip = data[1] & 0x80;
    const qsizetype piece = 1 + qsizetype(data[2]) * qsizetype(data[2]) * 4;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 3, qsizetype(size) - 3);

    LineSplitter splitter(limit,
                          skip ? LineSplitter::Overlong::Skip : LineSplitter::Overlong::Split);
    QList<QByteArray> lines;
    quint64 feeds = 0;
    for (qsizetype at = 0; at < input.size(); at += piece, ++feeds)
        lines += splitter.feed(input.sliced(at, std::min(piece, input.size() - at)));
    lines += splitter.finish();

    const linefuzz::Reference expected = reference(input, limit, skip);
    FUZZ_CHECK(lines == expected.lines);
    FUZZ_CHECK(splitter.skipped() == expected.skipped);
    for (const QByteArray& line : lines)
        FUZZ_CHECK(line.size() <= limit && !line.contains('\r') && !line.contains('\n'));
    const quint64 n = quint64(input.size());
    FUZZ_CHECK(splitter.work() <= 2 * n + n / quint64(limit) + feeds);
    return 0;
}
