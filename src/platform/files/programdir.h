#pragma once
// The program's directory: where the settings file, the host's files and the
// capture folder live.
//
// It is the directory the executable was started from (a symlink counts as
// living where the link is): a station directory the operator owns, or any
// directory the program was copied to. A system install is different: when
// that directory is the binary directory the build installs programs to, or
// the user cannot write it, the program's directory is a per-user station,
// $XDG_DATA_HOME/skimbrel (~/.local/share/skimbrel by default). Read-only
// files the build ships (the host font, the sample packet.ini) that the
// station lacks are then found beside the executable or in the installed
// data directory, <prefix>/share/skimbrel.
#include <QString>

namespace platform {

QString programDirectory();
// programDirectory() + '/' + name
QString programFile(const QString& name);
// Settles the program's directory for this run and, for a per-user station,
// creates it with its text/ folder. Call once at startup.
QString prepareProgramDirectory();
// A file the build ships, for reading: in the program's directory, or, in a
// per-user station that lacks it, the installed copy when there is one
// (beside the executable, else in the installed data directory).
QString shippedFile(const QString& name);
// Puts a copy of the installed file into a per-user station that lacks it
// (an operator edits the host's packet.ini there). True when one was made.
bool provideShippedFile(const QString& name);

// The rule itself, on the facts of one start.
struct StartFacts {
    QString launchDirectory; // absolute; for a symlink, the link's own directory
    bool launchDirectoryWritable = false;
    QString systemBinDirectory; // where the build installs programs
    QString xdgDataHome;        // $XDG_DATA_HOME, maybe unset
    QString home;               // $HOME
};
bool isSystemInstall(const StartFacts& facts);
QString perUserStation(const QString& xdgDataHome, const QString& home);
QString programDirectoryFor(const StartFacts& facts);
// The directory the executable was started from: that of the name it was
// started by (execFileName, relative to the working directory at start) when
// the name leads to the running executable, else the running executable's.
QString launchDirectory(const QString& execFileName, const QString& runningExecutable);

// Test seam: point the program's directory elsewhere; an empty path restores
// it. With a data directory, the program's directory counts as a per-user
// station whose shipped files are installed there.
void setProgramDirectoryForTesting(const QString& dir, const QString& dataDir = QString());

} // namespace platform
