#include "platform/fonts/fontresources.h"

#include "platform/files/regularfile.h"
#include "platform/fonts/deviceglyphs.h"
#include "platform/fonts/fntstrikes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

namespace platform {
namespace {

// Character sets of FNT resources (dfCharSet).
constexpr char kAnsiCharSet = 0;
constexpr char kDirectCharSet = 77; // FreeType: a charmap straight onto the codes
constexpr int kFntCharSetOffset = 85;
// Larger files are not font files a host ships; refusing them bounds the work.
constexpr qint64 kMaxFontFile = 16 * 1024 * 1024;

unsigned u16(const QByteArray& b, qint64 at) {
    if (at < 0 || at + 2 > b.size())
        return 0;
    return quint8(b[at]) | quint8(b[at + 1]) << 8;
}

// A device reports size 0 and never ends; a FIFO blocks on open: only a
// regular file is read. Empty when there is none.
QByteArray readFontFile(const QString& path) {
    return readRegularFile(path, kMaxFontFile).value_or(QByteArray());
}

} // namespace

QByteArray directMappedFon(const QByteArray& file) {
    QByteArray out = file;
    for (const auto& [at, len] : fntResources(file)) {
        const unsigned version = u16(file, at);
        if ((version == 0x200 || version == 0x300) && file[at + kFntCharSetOffset] == kAnsiCharSet)
            out[at + kFntCharSetOffset] = kDirectCharSet;
    }
    return out;
}

int addFontResource(const QString& path) {
    const QByteArray file = readFontFile(path);
    const QByteArray bytes = directMappedFon(file);
    if (bytes.isEmpty())
        return 0;
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    if (id < 0)
        return 0;
    const int faces = int(QFontDatabase::applicationFontFamilies(id).size());
    if (faces == 0)
        QFontDatabase::removeApplicationFont(id);
    else
        recordFaceStrikes(readFntStrikes(file));
    return faces;
}

int addCompanionStrikes(const QString& path) {
    return addCompanionStrikes(readFntStrikes(readFontFile(path)));
}

QEvent::Type fontChangeEventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void broadcastFontChange() {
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
