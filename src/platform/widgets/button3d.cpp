#include "platform/widgets/button3d.h"

#include "platform/fonts/fonts.h"
#include "platform/widgets/colors.h"

#include <QStyle>
#include <QStyleFactory>

namespace platform {
namespace {

QStyle* classicStyle() {
    // One shared instance for every button; it lives as long as the program.
    static QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
    return style;
}

} // namespace

Button3D::Button3D(const QString& caption, std::uint32_t captionColor, QWidget* parent)
    : QPushButton(caption, parent) {
    if (QStyle* s = classicStyle())
        setStyle(s);
    setAutoDefault(false);
    setDefault(false);
    setTextColor(this, captionColor);
    setFont(sansSerifFont());
}

} // namespace platform
