// The picture being written, so a program that ends before the picture is
// complete leaves nothing under its name: a run-time error stop or any other
// end of the program (through the program's exit hooks) and a signal that
// ends it (termination, hang-up, quit, and interrupt where it is not
// ignored) delete the file.
#pragma once

#include <string_view>

namespace imgconv {

// `dosPath` was just created and is being written. Only a regular file is
// watched: a device named as the output, or a file lent by the caller, is
// left alone.
void WatchUnfinishedOutput(std::string_view dosPath);
// Puts the signal watch back where a handler of the terminal's replaced it
// since; cheap, for each write to the file, and no call at all while no
// file is watched.
void KeepWatchingSignals();
// The picture is complete, or the caller deals with it itself.
void ForgetUnfinishedOutput();

}  // namespace imgconv
