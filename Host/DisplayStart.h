#pragma once
// Starts the display manager over the sample display tables, as start-up stage 2 does.

// Answers whether it started; prints what it loaded.
bool StartDisplayManager();
