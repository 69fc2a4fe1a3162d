/*
 * Processes the calling thread's pending Qt events, user input included.
 */
#include "platform/system/doevents.h"

#include <QCoreApplication>

namespace platform {
void doEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
} // namespace platform
