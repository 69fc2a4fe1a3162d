// libFuzzer entry: any bytes go to the metafile player, which must reject or
// draw them without reading past the buffer.
#include "platform/graphics/metafile.h"

#include <QImage>
#include <QPainter>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const platform::Metafile m = platform::Metafile::fromData(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (m.isNull())
        return 0;
    QImage img(48, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    m.play(p, QRectF(0, 0, 48, 32));
    return 0;
}
