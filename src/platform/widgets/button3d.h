#pragma once
// A 3-D push button: classic bevelled look, caption with an "&" access
// letter, its own caption colour and font.
#include <QPushButton>
#include <cstdint>

namespace platform {

class Button3D : public QPushButton {
    Q_OBJECT
public:
    Button3D(const QString& caption, std::uint32_t captionColor, QWidget* parent = nullptr);
};

} // namespace platform
