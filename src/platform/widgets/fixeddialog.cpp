/*
 * Converts a size in twips to pixels and fixes the window at it.
 */
#include "platform/widgets/fixeddialog.h"

#include "platform/graphics/twips.h"

namespace platform {

void setFixedClientTwips(QWidget* window, double width, double height) {
    window->setFixedSize(twipsToPixels(width), twipsToPixels(height));
}

} // namespace platform
