#pragma once
// The shell's own services in the running client, each saved as a frame: the sample map
// loaded through the world with the hero on it, a tap through the engine's touch
// dispatcher that the sample script answers with the tile the hero then walks to, text
// typed through the input method into a focused edit, and a swipe trail.
#include <string>

class Client;

// One frame of the client: the director runs its main loop into the frame, then a pause
// of about a 60th of a second.
void DrawClientFrame();
// Saves the frame just drawn to `png`; false with the reason in `why`.
bool SaveClientFrame(const std::string& png, std::string* why);

// Frames go to <root>frames/shell_*.png; with mapOnly the run ends after the map's frame.
// False with the reason in `why`.
bool RunShellFrames(Client* client, const std::string& root, bool mapOnly, std::string* why);

// The game's own scripts at the end: "BootScene.py" opens a form and fills the sample map
// with creatures, goods and a magic through the script modules; the frame goes to
// <root>frames/running_scene.png. False with the reason in `why`.
bool RunScriptScene(Client* client, const std::string& root, std::string* why);
