/*
 * Processes the calling thread's pending events, then returns to the caller.
 */
#include "platform/system/doevents.h"

#include <QCoreApplication>

namespace platform {
void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
} // namespace platform
