/*
 * Limits Qt's process-wide thread pool to a single worker thread.
 */
#include "platform/graphics/paintthreads.h"

#include <QThreadPool>

namespace platform {

void keepPaintingOnOneHelperThread() {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

} // namespace platform
