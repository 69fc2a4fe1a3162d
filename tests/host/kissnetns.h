#pragma once
// Moves the calling process into a network namespace of its own, with only
// the loopback interface, up. Dire Wolf's KISS port listens on every address;
// in here nothing outside the test can reach it. Call it first thing in
// main(), while the process has one thread: children inherit the namespace.
#include <QString>

namespace kisstest {

// Says where the test runs, for its log: a private namespace, or, where the
// kernel or the sandbox refuses one, the machine's own network.
QString enterPrivateNetwork();

} // namespace kisstest
