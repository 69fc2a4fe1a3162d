#pragma once
// The help window's background picture: a placeable Windows metafile drawn at
// build time, compiled into the program.
#include <QByteArrayView>

namespace resources {

QByteArrayView helpPicture();

} // namespace resources
