#pragma once
// The program's directory: where the running executable lies. The settings
// file, the host's files and the capture folder live there.
#include <QString>

namespace platform {

QString programDirectory();
// programDirectory() + '/' + name
QString programFile(const QString& name);
// Test seam: point the program's directory elsewhere; an empty path restores it.
void setProgramDirectoryForTesting(const QString& dir);

} // namespace platform
