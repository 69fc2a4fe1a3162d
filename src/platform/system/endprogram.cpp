/*
 * Ends the process through _exit, or passes the code to an installed handler and returns.
 */
#include "platform/system/endprogram.h"

#include <cstdio>
#include <unistd.h>

namespace platform {
namespace {
std::function<void(int)> g_handler;
}

void endProgram(int exitCode) {
    if (g_handler) {
        g_handler(exitCode);
        return;
    }
    // _exit leaves stdio buffers unwritten, so they are flushed first.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

void setEndProgramHandlerForTesting(std::function<void(int)> handler) {
    g_handler = std::move(handler);
}

} // namespace platform
