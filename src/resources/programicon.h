#pragma once
// The program icon (32 x 32 pixels, 16 colours), shared by every window.
#include <QIcon>

namespace resources {

QIcon programIcon();

} // namespace resources
