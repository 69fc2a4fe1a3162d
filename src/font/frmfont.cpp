#include "font/frmfont.h"

namespace font {

void ShowFontDialog(QWidget*, platform::TextBox&, platform::TextBox&, FontSizeSetting&) {}

} // namespace font
