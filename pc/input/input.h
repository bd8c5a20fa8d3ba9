// The keyboard and the mouse as the suite sees them: BIOS-style key reads,
// the mouse driver's functions, the BIOS serial set-up. Events come from the
// window of pc/gx, from the terminal (when there is no script), or from an
// input script (PC_INPUT = a file, or "-" for standard input; the format is
// described in pc/input/script.h). A script's events reach the program one
// at a time: each waits until the program has taken the one before (read
// the key, or seen the mouse change through function 3), or has polled 64
// times without doing so. PC_MOUSE=none: no mouse driver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::input {

// ---- Keyboard ------------------------------------------------------------
// A key waiting? Each call counts as one poll (scripts: "after N polls").
bool KeyPressed();
// Waits for a key. Ordinary keys give their character code; an extended key
// gives 0 first and its scan code on the next call (Up = 0, 0x48).
uint8_t ReadKey();

// Wait loops of the suite (waiting for a key or a click) call this once per
// turn: it lets the window breathe, and stops the program when an input
// script is used up and nothing else can come.
void Idle();

// Exit status of a run whose input script ran out while the program waited.
inline constexpr int kScriptExhaustedStatus = 86;
// Exit status of a run whose input script cannot be read or does not parse.
inline constexpr int kScriptErrorStatus = 85;

// ---- Mouse driver (interrupt 33h) ------------------------------------------
enum Button : uint16_t { kLeft = 1, kRight = 2, kMiddle = 4 };

struct MouseState {
  int16_t x = 0;  // driver coordinates, within the ranges of functions 7 and 8
  int16_t y = 0;
  uint16_t buttons = 0;  // kLeft | kRight | kMiddle
};

// Function 0: reset. Returns 0 when no driver or no mouse is there
// (PC_MOUSE=none), else 0xFFFF; `buttons` receives the button count.
uint16_t MouseReset(uint16_t& buttons);
MouseState MouseGetState();                                      // function 3
void MouseSetHorizontalRange(int16_t min, int16_t max);          // function 7
void MouseSetVerticalRange(int16_t min, int16_t max);            // function 8
void MouseReadMotionCounters(int16_t& dx, int16_t& dy);          // function 0Bh
void MouseSetMickeyRatio(int16_t horizontal, int16_t vertical);  // function 0Fh
void MouseSetDoubleSpeedThreshold(int16_t mickeysPerSecond);     // function 13h

// Every driver call so far, in order, for tests: the function number and its
// arguments (ranges min and max, ratio horizontal and vertical, threshold).
struct MouseCall {
  uint16_t function;
  int16_t first;
  int16_t second;
  bool operator==(const MouseCall&) const = default;
};
const std::vector<MouseCall>& MouseCalls();

// ---- BIOS serial port set-up (interrupt 14h, function 0) --------------------
// port 0..3 is COM1..COM4. Returns the line and modem status (AX).
uint16_t SerialInit(uint16_t port, uint8_t parameters);
// What SerialInit received so far, for tests: (port, parameters) pairs.
const std::vector<std::pair<uint16_t, uint8_t>>& SerialInitCalls();

// ---- Sources of events ------------------------------------------------------
// The screen of pc/gx feeds what the user does in its window. Positions are
// screen pixels (y downward); the driver turns them into its own range.
inline constexpr uint16_t kExtendedKey = 0x100;
// Ctrl-C ends the program instead while the Ctrl-Break check is on.
inline constexpr uint16_t kCtrlC = 3;
void PostKey(uint16_t code);  // < 256 ordinary; 0x100 | scan code for an extended key
void PostPointer(int x, int y);
// A change of the buttons holds the window's later events back until the
// program has read the mouse (or polled 64 times without), so a quick click
// is seen pressed before it is seen released.
void PostButtons(uint16_t buttons);
// The screen's size in pixels, for turning pixels into driver positions.
void SetScreenSize(int width, int height);
// Called on every poll so a window can deliver its pending events. Set it
// only while a window can deliver (nullptr when it is gone): with a pump and
// no script, a waiting program waits for the window.
void SetEventPump(std::function<void()> pump);
// A snapshot request of a script ("snap FILE") is handed to this sink.
void SetSnapshotSink(std::function<void(const std::string& pngPath)> sink);

// Input script. Loaded from PC_INPUT on the first poll (a script that cannot
// be read or parsed ends the run with kScriptErrorStatus and a message on
// standard error); tests can load one directly. Returns false with `error`
// ("line N: ...") on a line that does not parse.
bool LoadScript(std::string_view text, std::string& error);
// Forgets all state (script, queues, pointer, driver ranges, recorded calls),
// for tests; the event pump and the snapshot sink of the screen stay.
void Reset();

}  // namespace pc::input
