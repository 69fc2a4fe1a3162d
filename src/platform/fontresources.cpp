#include "platform/fontresources.h"

#include "platform/regularfile.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace platform {
namespace {

// Character sets of FNT resources (dfCharSet).
constexpr char kAnsiCharSet = 0;
constexpr char kDirectCharSet = 77; // FreeType: a charmap straight onto the codes
constexpr int kFntCharSetOffset = 85;
constexpr int kFntMinHeader = 118;
constexpr unsigned kRtFont = 0x8008;
// Larger files are not font files a host ships; refusing them bounds the work.
constexpr qint64 kMaxFontFile = 16 * 1024 * 1024;

unsigned u16(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint8(b[at]) | quint8(b[at + 1]) << 8;
}
quint32 u32(const QByteArray& b, qint64 at) {
    return u16(b, at) | quint32(u16(b, at + 2)) << 16;
}

// Start and length of each FONT resource of an NE module; empty when the
// bytes are not one.
QList<QPair<qint64, qint64>> fontResources(const QByteArray& b) {
    QList<QPair<qint64, qint64>> fonts;
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z')
        return fonts;
    const qint64 ne = u32(b, 0x3C);
    if (ne + 64 > b.size() || b[ne] != 'N' || b[ne + 1] != 'E')
        return fonts;
    qint64 p = ne + u16(b, ne + 36);
    const qint64 end = ne + u16(b, ne + 38);
    if (end > b.size() || p + 2 > end)
        return fonts;
    const unsigned shift = u16(b, p);
    if (shift > 16)
        return fonts;
    p += 2;
    while (p + 8 <= end) {
        const unsigned type = u16(b, p);
        if (type == 0)
            break;
        const unsigned count = u16(b, p + 2);
        p += 8;
        for (unsigned i = 0; i < count && p + 12 <= end; ++i, p += 12) {
            if (type != kRtFont)
                continue;
            // Only a resource that lies wholly in the file, as its own
            // header gives its size.
            const qint64 at = qint64(u16(b, p)) << shift;
            const qint64 len = qint64(u16(b, p + 2)) << shift;
            const qint64 size = u32(b, at + 2);
            if (at + kFntMinHeader <= b.size() && size >= kFntMinHeader && size <= len &&
                at + size <= b.size())
                fonts.append({at, size});
        }
    }
    return fonts;
}

} // namespace

QByteArray directMappedFon(const QByteArray& file) {
    QByteArray out = file;
    for (const auto& [at, len] : fontResources(file)) {
        const unsigned version = u16(file, at);
        if ((version == 0x200 || version == 0x300) && file[at + kFntCharSetOffset] == kAnsiCharSet)
            out[at + kFntCharSetOffset] = kDirectCharSet;
    }
    return out;
}

int AddFontResource(const QString& path) {
    // A device reports size 0 and never ends; a FIFO blocks on open.
    const std::optional<QByteArray> file = ReadRegularFile(path, kMaxFontFile);
    if (!file)
        return 0;
    const QByteArray bytes = directMappedFon(*file);
    if (bytes.isEmpty())
        return 0;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0)
        return 0;
    const int faces = int(QFontDatabase::applicationFontFamilies(id).size());
    if (faces == 0)
        QFontDatabase::removeApplicationFont(id);
    return faces;
}

QEvent::Type fontChangeEventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void BroadcastFontChange() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QEvent e(fontChangeEventType());
        QCoreApplication::sendEvent(w, &e);
    }
}

bool isFontFaceInstalled(const QString& face) {
    if (face.isEmpty())
        return false;
    const QStringList families = QFontDatabase::families();
    for (const QString& f : families)
        if (f.compare(face, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace platform
