// Saves a rectangle of the X screen as a PNG: the pictures in the README are
// taken with it from a private Xvfb display (scripts/screenshots).
// Usage: xshot OUT.png X Y WIDTH HEIGHT
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = args.size() == 6;
    int v[4] = {};
    for (int i = 0; ok && i < 4; ++i)
        v[i] = args[i + 2].toInt(&ok);
    if (!ok || v[2] <= 0 || v[3] <= 0) {
        std::fprintf(stderr, "usage: xshot OUT.png X Y WIDTH HEIGHT\n");
        return 2;
    }
    const QPixmap shot = app.primaryScreen()->grabWindow(0, v[0], v[1], v[2], v[3]);
    if (shot.isNull() || !shot.save(args[1], "PNG")) {
        std::fprintf(stderr, "xshot: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
