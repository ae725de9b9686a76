#pragma once
// The engine as the harnesses that build nodes need it: a director on a
// headless 320 x 480 surface at scale 2 with its GL state, started once per
// process, quiet (no log lines), the heap kept as the game keeps it, and the
// app's package as the bundle. Anything
// a harness makes must be released before it returns.

namespace fuzzsupport {

// Starts the director on first call; later calls do nothing. Exits the
// process when no headless GL surface can be made.
void startHeadlessDirector();

// Drains the autorelease pool the harness ran in.
void drainAutoreleasePool();

}  // namespace fuzzsupport
