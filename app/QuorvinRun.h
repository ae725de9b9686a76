#pragma once
// One run of the game as the command line asks for it: the device, the
// screen, the random sources' seed, the replayed touches and the screenshots,
// then the application's run loop with `delegate`. The entry runs it with the
// app's delegate; tools run it with a delegate of their own that watches the
// game.

#include "CommandLine.h"
#include "platform/Application.h"

// Whether the run keeps every other game off its user defaults and home
// folder for as long as it runs (the game's entry), or shares them (tools).
enum class HomeFolders { Exclusive, Shared };

// The run's exit status: 1 without the app package, with an unreadable touch
// file or, for an exclusive run, when another game holds the home folders;
// otherwise what the application's run returns.
int runQuorvin(const CommandLine& line, platform::ApplicationDelegate& delegate,
               HomeFolders home = HomeFolders::Shared);
