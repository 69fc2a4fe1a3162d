#pragma once
// The host's screen face on both monitor views, and the sizes applied to them.
namespace platform {
class TextBox;
}

namespace font {

// Puts both views on the host face, installing it from the host's font file
// when it is missing. Shows nothing.
void LoadHostFont(platform::TextBox& text2, platform::TextBox& text4);
// Applies one point size to both views; both always end with the same face
// and size.
void SetFontSize(platform::TextBox& text2, platform::TextBox& text4, float size);

} // namespace font
