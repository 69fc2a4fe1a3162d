#pragma once
// Ending the program at once: nothing else runs after it. Tests replace the
// ending with a handler that records it; callers must then return at once.
#include <functional>

namespace platform {

void endProgram(int exitCode = 0);
void setEndProgramHandlerForTesting(std::function<void(int)> handler);

} // namespace platform
