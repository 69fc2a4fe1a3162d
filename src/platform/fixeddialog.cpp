/*
 * Pins a window's client area to one size, given in twips.
 */
#include "platform/fixeddialog.h"

#include "platform/twips.h"

namespace platform {

void setFixedClientTwips(QWidget* window, double width, double height) {
    window->setFixedSize(twipsToPixels(width), twipsToPixels(height));
}

} // namespace platform
