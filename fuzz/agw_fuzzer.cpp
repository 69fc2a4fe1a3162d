// libFuzzer entry: any bytes as an AGW TNC's stream.
#include "fuzz/sourcesfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    sourcesfuzz::agwStream(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
