#pragma once
// The font size dialog.
class QWidget;

namespace font {
class FontSizeSetting;
}
namespace platform {
class TextBox;
}

namespace font {

// Shows the dialog modally over the main window; whichever way it closes,
// the selected size is applied to both views and stored in the setting.
void ShowFontDialog(QWidget* mainWindow, platform::TextBox& text2, platform::TextBox& text4,
                    FontSizeSetting& setting);

} // namespace font
