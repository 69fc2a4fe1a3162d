// libFuzzer entry: any bytes as an APRS-IS server's stream of lines.
#include "fuzz/sourcesfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    sourcesfuzz::aprsIsStream(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
