#pragma once
// Skimbrel's command line: conventions and opt-ins only. Without options the
// program runs exactly as it would with no command line at all.
#include "monitor/core/watchfilter.h"

#include <QString>
#include <QStringList>

namespace monitor {

struct CommandLine {
    enum class Action {
        Run,     // start the window
        Help,    // print `output` on standard output, exit 0
        Version, // print `output` on standard output, exit 0
        Error,   // print "skimbrel: " + `error` on standard error, exit 2
    };
    Action action = Action::Run;
    // A desktop notification when the watched text is heard while the window
    // is not active.
    bool notify = false;
    // The bell at the same moments.
    bool bell = false;
    // The watched text said aloud at the same moments.
    bool speak = false;
    // How the watched text is looked for (--match).
    WatchMatch match = WatchMatch::Exact;
    // Each match drawn in reverse video in the views (--highlight).
    bool highlight = false;
    // Every shown arrival is appended here (--log); empty: no log. A
    // relative name is taken in the station's text/ folder.
    QString logFile;
    QString output;
    QString error; // one line, without the program's name
};

// Parses the arguments (the program's name first), before any window or file
// is touched. Qt's own window-system options (-platform, -display, -style...)
// are accepted and left for QApplication.
CommandLine parseCommandLine(const QStringList& arguments, const QString& version);

} // namespace monitor
