// Any bytes as a file given to --replay: the log reader gives the lines of
// a plain byte-by-byte reference, says which last line had no line end,
// and of a recording each record that decodes encodes back to the same
// line. Any bytes as an update come back from their record unchanged.
#include "fuzz/fuzzcheck.h"
#include "fuzz/linereference.h"
#include "packethost/logreader.h"
#include "packethost/recordform.h"

#include <QString>
#include <sys/mman.h>
#include <unistd.h>

using namespace packethost;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    FUZZ_CHECK(decodeRecord(QByteArrayView(encodeRecord(input)).chopped(1)) ==
               std::optional<QByteArray>(input.toByteArray()));

    const int fd = ::memfd_create("recording", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, data, size) == ssize_t(size));
    QList<QByteArray> lines;
    bool unended = false;
    {
        LogReader reader(QStringLiteral("/proc/self/fd/%1").arg(fd), LogReader::Mode::Once);
        QString error;
        FUZZ_CHECK(reader.open(&error));
        QByteArray line;
        for (LogReader::Result r; (r = reader.next(&line)) != LogReader::Result::Ended;) {
            FUZZ_CHECK(r != LogReader::Result::Waiting);
            FUZZ_CHECK((r == LogReader::Result::FirstLine) == lines.isEmpty());
            FUZZ_CHECK(!unended); // only the last line may lack its end
            unended = reader.lineUnended();
            lines.append(line);
        }
        FUZZ_CHECK(reader.error().isEmpty());
    }
    ::close(fd);

    FUZZ_CHECK(lines == linefuzz::reference(input, qsizetype(size) + 1, false).lines);
    const bool endsInLineEnd = size > 0 && (input.back() == '\r' || input.back() == '\n');
    FUZZ_CHECK(unended == (!lines.isEmpty() && !endsInLineEnd));
    if (!lines.isEmpty() && lines.first() == kRecordSignature)
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (const std::optional<QByteArray> update = decodeRecord(lines[i]))
                FUZZ_CHECK(encodeRecord(*update) == lines[i] + '\n');
    return 0;
}
