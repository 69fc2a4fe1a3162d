#pragma once
// Font resources, as the host's font file needs them: adding a font file for
// this run, telling the program's windows that the set of fonts changed, and
// asking whether a face is installed.
#include <QByteArray>
#include <QEvent>
#include <QString>

namespace platform {

// Adds the fonts of a font file; the number of faces added, 0 when none.
// A Windows bitmap font file (.fon) of the ordinary ANSI character set is
// taken with its character set marked as one whose codes map straight to
// glyphs, so that its own bitmaps are drawn rather than a fallback face.
int addFontResource(const QString& path);
// Adds the strikes of a companion file, holding a face that was added at
// other pixel heights, for drawing it at device pixel ratios other than 1
// (see deviceglyphs.h). Qt never sees these strikes. The number taken.
int addCompanionStrikes(const QString& path);

// The font-change notification (WM_FONTCHANGE): sent to every top-level
// window of the program, each handling it before this returns.
void broadcastFontChange();
// The event type that broadcastFontChange sends.
QEvent::Type fontChangeEventType();

// True when a face of that name is installed; names compare without regard
// to case.
bool isFontFaceInstalled(const QString& face);

// The bytes of a .fon file with every ANSI-charset (0) FNT resource marked
// as charset 77, whose codes FreeType maps straight to glyphs. Anything that
// is not a well-formed NE font file comes back unchanged.
QByteArray directMappedFon(const QByteArray& file);

} // namespace platform
