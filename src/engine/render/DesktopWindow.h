#pragma once
// How the game's window presents itself to the desktop: the application id the desktop matches
// with the installed launcher, and the window icon.

struct SDL_Window;

namespace eng {

// Before the video subsystem starts: names the window's class (X11) and app id (Wayland) after the
// application id, unless the player's environment already names them.
void NameWindowForDesktop();
// Gives the window the game's icon (the embedded "app_icon"); a failure is logged and harmless. A
// page has none (its manifest names its icons).
void SetWindowIcon(SDL_Window* window);

} // namespace eng
