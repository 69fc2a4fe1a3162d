#include "font/hostfont.h"

#include "platform/textbox.h"

namespace font {

void LoadHostFont(platform::TextBox&, platform::TextBox&) {}

void SetFontSize(platform::TextBox& text2, platform::TextBox& text4, float size) {
    for (platform::TextBox* view : {&text2, &text4}) {
        QFont f = view->font();
        f.setPointSizeF(size);
        view->setFont(f);
    }
}

} // namespace font
