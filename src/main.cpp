#include "monitor/core/commandline.h"
#include "monitor/frmfilt.h"
#include "monitor/logwriter.h"
#include "monitor/notifier.h"
#include "platform/files/programdir.h"
#include "platform/graphics/paintthreads.h"
#include "platform/system/windowsystem.h"

#include <QApplication>
#include <cstdio>
#include <memory>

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

    const platform::WindowSystem windowSystem = platform::currentWindowSystem(argc, argv);
    if (const QString problem = platform::windowSystemProblem(windowSystem); !problem.isEmpty()) {
        std::fprintf(stderr, "skimbrel: %s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    std::unique_ptr<QApplication> application;
    platform::startWindowSystem(windowSystem,
                                [&] { application = std::make_unique<QApplication>(argc, argv); });
    QApplication& app = *application;
    app.setApplicationName(QStringLiteral("skimbrel"));
    // The desktop entry's name: the app_id on Wayland, so that docks and
    // task switchers match the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.skimbrel.Skimbrel"));
    app.setQuitOnLastWindowClosed(false); // the exit path ends the program itself
    platform::keepPaintingOnOneHelperThread();
    platform::prepareProgramDirectory();
    monitor::LogWriter log;
    if (!command.logFile.isEmpty() && !log.open(command.logFile))
        return 1; // it said why, before anything else was touched
    monitor::frmfilt window;
    window.filter.setMatch(command.match);
    window.filter.setHighlight(command.highlight);
    if (log.isOpen())
        log.follow(window);
    if (!window.load())
        return 0;
    monitor::Notifier notifier(window, {command.notify, command.bell, command.speak});
    return app.exec();
}
