#pragma once
// An xdg-activation token asked of the Wayland compositor on a connection of
// the program's own, for when the program that asked for the window (a
// notification service) handed none over. It carries no input serial, so
// the compositor alone decides whether it brings the focus: sway does; a
// desktop that prevents focus stealing marks the window instead.
#include <QString>

#include <optional>

namespace platform {

// Empty when there is no Wayland compositor, it offers no activation, or it
// does not answer within a second.
std::optional<QString> requestActivationToken(const QString& appId);

} // namespace platform
