// Clearing the screen and waiting for a key, done by the program itself.
//
// On a terminal, clearing blanks it (scroll-back included) and the pause waits
// for one fresh key press taken straight from the terminal: what was typed
// ahead stays input for later reads and the key itself reaches none of them.
// When the output is no terminal, clearing writes one form feed, so that a
// transcript shows where the screen was cleared; when the input is no
// terminal, the pause prints its prompt and waits for nothing.
#pragma once

#include "console/console.h"

namespace labdesk {

void clearscreen(Console& con);
void waitkey(Console& con);

}  // namespace labdesk
