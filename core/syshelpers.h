#pragma once
// Small system helpers: error texts and keeping the user interface alive inside long loops.

#include <QString>

// The system's text for an error number (errno); the length of the text, 0 when the system has none
// (the output is then left as it was).
int GetSystemErrorText(int code, QString* out);
// Handles every event waiting for the calling thread, then returns.
void PumpMessages();
