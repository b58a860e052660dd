// A hook for the crash-safety tests: with RASPEDIT_PAUSE_AT=NAME (or NAME@N
// for the N-th time the point is reached) in the environment, the process
// prints "pause: NAME" on stderr when it gets there and waits to be killed.
// Points count only once armed: raspedit-cli arms them after its start-up,
// so a count names the N-th time inside the command itself.
// Without the variable a point costs one comparison.
#pragma once

namespace raspedit {

void armPausePoints();
void pausePoint(const char *name);

} // namespace raspedit
