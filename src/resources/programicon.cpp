/*
 * Builds the icon from a compiled-in XPM; QPixmap needs a running QGuiApplication first.
 */
#include "resources/programicon.h"

#include <QPixmap>

#include "resources/programicon.xpm"

namespace resources {

QIcon programIcon() {
    return QIcon(QPixmap(programicon_xpm));
}

} // namespace resources
