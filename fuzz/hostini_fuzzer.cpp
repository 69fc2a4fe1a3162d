// Any bytes as the host's packet.ini, fed to the probe in pieces whose sizes
// the first byte chooses: the mode is the same as from the whole file at
// once, never empty, and never holds a line end.
#include "fuzz/fuzzcheck.h"
#include "monitor/core/hostini.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0];
    const QByteArrayView file(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    monitor::HostIniProbe probe;
    for (qsizetype at = 0; at < file.size(); at += piece)
        if (probe.feed(file.sliced(at, std::min(piece, file.size() - at))))
            break;
    const QByteArray mode = probe.result("before");
    FUZZ_CHECK(mode == monitor::hostMonitorModeFrom(file, "before"));
    FUZZ_CHECK(!mode.isEmpty());
    FUZZ_CHECK(!mode.contains('\r') && !mode.contains('\n'));
    return 0;
}
