// Writes the compiled-in 32 x 32 program icon as a PNG for the icon theme,
// so that the desktop shows the very pixels the window does.
#include "resources/programicon.xpm"

#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkiconpng OUT.png\n");
        return 2;
    }
    const QImage icon(programicon_xpm);
    if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "mkiconpng: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
