/*
 * Turns raw KISS bytes into monitor updates: receiveBytes() passes them through the deframer,
 * decodes each data frame and sends its text with its port. Bad frames are counted and reported by
 * skip(), and the stream goes on. A derived source calls restartStream() when its byte stream
 * begins anew.
 */
#include "kiss/kisssource.h"

#include "common/ax25frame.h"
#include "common/monitortext.h"

namespace packethost::kiss {

KissSource::KissSource(QObject* parent) : MonitorSource(parent), deframer_(kMaxFrameLength) {}

void KissSource::receiveBytes(QByteArrayView bytes) {
    for (const KissDeframer::Item& item : deframer_.feed(bytes)) {
        if (item.problem != KissDeframer::Problem::None) {
            skip(describe(item.problem));
            continue;
        }
        // Other commands (TXDELAY, persistence, ...) configure a TNC; a TNC
        // does not send them to its host in the normal run of things.
        if (item.command != 0 || (port_ && item.port != *port_))
            continue;
        const DecodeResult result = decodeAx25(item.data);
        if (!result.frame) {
            skip(describe(result.error));
            continue;
        }
        // Counted before sending, so receivers of the update find it included.
        ++monitored_;
        sendUpdate(monitorText(*result.frame), item.port);
    }
}

void KissSource::restartStream() {
    // A half-received frame must not be joined to the new stream's first bytes.
    const KissDeframer::Problem problem = deframer_.reset();
    if (problem != KissDeframer::Problem::None)
        skip(describe(problem));
}

void KissSource::skip(const char* why) {
    ++skipped_;
    emit status(QStringLiteral("KISS: skipped a frame (%1); %2 skipped so far")
                    .arg(QLatin1String(why))
                    .arg(skipped_));
}

} // namespace packethost::kiss
