#include "monitor/frmfilt.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("skimbrel"));
    app.setQuitOnLastWindowClosed(false); // the exit path ends the program itself
    monitor::frmfilt window;
    if (!window.Load())
        return 0;
    return app.exec();
}
