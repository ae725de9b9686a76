#pragma once
// The network version numbers of the games of the product family, kept in the
// app package's "RemoteConnectionVersion.plist" (game key → integer). A
// version v belongs to game type v / 1000. Two devices play together only when
// their versions are equal. Each call reads the file again.

#include <cstdint>
#include <string>

// The current game's version; -1 when the file has no entry for its key. The
// key is the "%@Name" setting (formed with the executable's name) when present,
// else the executable's name ("Quorvin"), either without a trailing "HD".
int32_t currentGameRemoteConnectionVersion();

// The version of game type 1 to 10 ("Backgammon" to "Gomoku"; 7 is "Ludo"),
// 0 when the file has no entry for it; -1 for any other type.
int32_t remoteConnectionVersionForGameType(int gameType);

// The key the current game's version is stored under (see above).
std::string currentGameRemoteConnectionKey();
