#pragma once
// What the game does when the X server it draws on goes away (the server
// ends, or drops the game's connection). Xlib's own answer is exit(), which
// runs the destructors of the window and its GL context: they can wait on
// the dead connection for ever, and the hung game keeps its home folder
// locked.

namespace platform::sdl {

// On the main thread, once SDL's X11 driver has opened the display: from
// then on a lost connection is logged with the display's name, the app goes
// to the background as when the player leaves (the game under way is kept as
// the suspended game), the settings are written as at every exit, and the
// process ends at once with status 1.
void endTheGameWhenTheDisplayIsLost();

}  // namespace platform::sdl
