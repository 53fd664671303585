#pragma once
// Draws a magic effect of the sample magic table (its animation sheet and its attached
// particles) through the magic object and saves the frame as PNG.
#include <string>

// False when the effect could not be made, did not load or nothing was saved.
bool DrawMagicFrame(const std::string& png);
