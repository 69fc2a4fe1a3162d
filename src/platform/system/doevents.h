#pragma once

namespace platform {
// Lets every waiting window event run once, from inside a handler.
void doEvents();
} // namespace platform
