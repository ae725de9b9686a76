#pragma once
// One run of the game as the command line asks for it: the device, the
// screen, the random sources' seed, the replayed touches and the screenshots,
// then the application's run loop with `delegate`. The entry runs it with the
// app's delegate; tools run it with a delegate of their own that watches the
// game.

#include "CommandLine.h"
#include "platform/Application.h"

// The run's exit status: 1 without the app package or with an unreadable
// touch file, otherwise what the application's run returns.
int runQuorvin(const CommandLine& line, platform::ApplicationDelegate& delegate);
