#include "resources/helppicture.h"

#include <cstddef>

namespace resources {

// In the source file that the picture generator writes.
extern const unsigned char kHelpPictureData[];
extern const std::size_t kHelpPictureSize;

QByteArrayView helpPicture() {
    return QByteArrayView(reinterpret_cast<const char*>(kHelpPictureData),
                          qsizetype(kHelpPictureSize));
}

} // namespace resources
