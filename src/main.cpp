#include "monitor/core/commandline.h"
#include "monitor/frmfilt.h"
#include "monitor/logwriter.h"
#include "monitor/notifier.h"
#include "platform/files/programdir.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // The command line is read before QApplication, so that --help and
    // --version answer without a display and touch no file.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const monitor::CommandLine command =
        monitor::parseCommandLine(arguments, QStringLiteral(SKIMBREL_VERSION));
    switch (command.action) {
    case monitor::CommandLine::Action::Help:
    case monitor::CommandLine::Action::Version:
        std::fputs(command.output.toLocal8Bit().constData(), stdout);
        return 0;
    case monitor::CommandLine::Action::Error:
        std::fprintf(stderr, "skimbrel: %s (see --help)\n",
                     command.error.toLocal8Bit().constData());
        return 2;
    case monitor::CommandLine::Action::Run:
        break;
    }

    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("skimbrel"));
    app.setQuitOnLastWindowClosed(false); // the exit path ends the program itself
    platform::prepareProgramDirectory();
    monitor::LogWriter log;
    if (!command.logFile.isEmpty() && !log.open(command.logFile))
        return 1; // it said why, before anything else was touched
    monitor::frmfilt window;
    window.filter.setMatch(command.match);
    if (log.isOpen())
        log.follow(window);
    if (!window.Load())
        return 0;
    monitor::Notifier notifier(window, command.notify, command.bell);
    return app.exec();
}
