// Any bytes as the host's font file, through the loader's steps: the
// character set patch changes nothing but ANSI character set bytes, the
// strikes read for the views' own drawing keep their shape, and the patched
// bytes are loaded as an application font, drawn with and removed.
#include "fuzz/fuzzcheck.h"
#include "platform/fonts/fntstrikes.h"
#include "platform/fonts/fontresources.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

// fontconfig keeps what it was given for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's font cache is gone by the time static objects are.
    static const QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    // A damaged strike makes FreeType complain about every glyph drawn.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray patched = platform::directMappedFon(file);
    FUZZ_CHECK(patched.size() == file.size());
    for (qsizetype i = 0; i < file.size(); ++i)
        FUZZ_CHECK(patched[i] == file[i] || (file[i] == 0 && patched[i] == 77));

    for (const auto& [at, length] : platform::fntResources(file))
        FUZZ_CHECK(at >= 0 && length >= 0 && at + length <= file.size());
    // The strikes drawn by the views themselves: every glyph as high as its
    // strike, and a look-up of any code gives a glyph of the strike or none.
    for (const platform::FntStrike& strike : platform::readFntStrikes(file)) {
        FUZZ_CHECK(!strike.isNull() && strike.height > 0);
        for (const QImage& g : strike.glyphs)
            FUZZ_CHECK(g.isNull() ||
                       (g.height() == strike.height && g.format() == QImage::Format_Mono));
        for (int code = -1; code <= 256; ++code) {
            const QImage* g = strike.glyph(code);
            FUZZ_CHECK(!g || (g >= strike.glyphs.data() &&
                              g < strike.glyphs.data() + strike.glyphs.size()));
        }
    }

    const int id = QFontDatabase::addApplicationFontFromData(patched);
    if (id < 0)
        return 0;
    QImage image(64, 32, QImage::Format_RGB32);
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
        QPainter painter(&image);
        painter.setFont(QFont(family, 12));
        painter.drawText(2, 20, QStringLiteral("fm Q0XYZ-9 \u00e9\u00ff"));
    }
    QFontDatabase::removeApplicationFont(id);
    return 0;
}
