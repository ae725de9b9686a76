#pragma once
// The leak check of sanitizer builds, run at the end of main rather than at
// exit, while the GL driver's worker threads are still whole: by exit its own
// exit handlers are stopping them. Checking earlier loses nothing: the
// singletons still alive then are reachable, and anything lost is reported.
// Each executable turns the check at exit off itself, with the options of
// platform/SanitizerOptions.h (which also keep the checker's tracer from
// misreading threads' thread-local storage).

namespace platform {

// Waits until the process's threads have settled (threads that the run let
// go, such as an audio device's mixer or a queue's workers, may still be on
// their way out; two seconds at most), then checks for leaks. True when
// leaks were found and reported; always false in a build without the leak
// checker.
bool leaksFoundOnceThreadsSettle();

}  // namespace platform
