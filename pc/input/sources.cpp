// Where events come from: the window of pc/gx, the terminal, or the input
// script (PC_INPUT), and the player that hands the script's events to the
// program one at a time as it polls.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/dos/dos.h"
#include "pc/input/events.h"
#include "pc/input/input.h"
#include "pc/input/script.h"

namespace pc::input {
namespace {

// A program that polls this often without a single event arriving, after
// the script is used up, waits for input in a loop that never idles.
constexpr uint64_t kFruitlessPollLimit = 10'000'000;
constexpr useconds_t kPauseMicroseconds = 5000;

[[noreturn]] void ScriptUnusable(const std::string& problem) {
  fprintf(stderr, "input script %s\n", problem.c_str());
  pc::dos::Terminate(kScriptErrorStatus);
}

// The script from `fd`, at most one byte beyond the largest a script may
// be, so an endless source (/dev/zero) is refused rather than read on.
bool ReadScript(int fd, std::string& text, std::string& problem) {
  text.clear();
  char buffer[65536];
  while (text.size() <= kMaxScriptBytes) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = std::string("cannot be read (") + std::strerror(errno) + ")";
      return false;
    }
    if (got == 0) return true;
    text.append(buffer, size_t(got));
  }
  problem = "is larger than " + std::to_string(kMaxScriptBytes / 1024) + " KB";
  return false;
}

void LoadScriptFromEnvironment() {
  EventState& events = Events();
  events.started = true;
  std::optional<std::string> source = pc::dos::GetEnv("PC_INPUT");
  if (!source || source->empty()) return;
  std::string text, problem;
  if (*source == "-") {
    if (!ReadScript(STDIN_FILENO, text, problem)) ScriptUnusable("(standard input) " + problem);
  } else {
    // A FIFO is opened without waiting for a writer; with none, it is an
    // empty script rather than a run that hangs.
    int fd = open(source->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) ScriptUnusable(*source + " cannot be read (" + std::strerror(errno) + ")");
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bool complete = ReadScript(fd, text, problem);
    close(fd);
    if (!complete) ScriptUnusable(*source + " " + problem);
  }
  std::string error;
  if (!LoadScript(text, error)) ScriptUnusable(*source + ": " + error);
}

void Apply(const ScriptEvent& event) {
  EventState& events = Events();
  switch (event.kind) {
    case ScriptEvent::Kind::kKey:
      events.keys.push_back(event.key);
      events.gate = EventState::Gate::kKeyUnread;
      break;
    case ScriptEvent::Kind::kMove:
      PostPointer(event.x, event.y);
      events.gate = EventState::Gate::kMouseUnseen;
      break;
    case ScriptEvent::Kind::kPress:
      events.buttons |= event.buttons;
      events.gate = EventState::Gate::kMouseUnseen;
      break;
    case ScriptEvent::Kind::kRelease:
      events.buttons &= static_cast<uint16_t>(~event.buttons);
      events.gate = EventState::Gate::kMouseUnseen;
      break;
    case ScriptEvent::Kind::kHold:
      events.holdPolls = event.polls;
      break;
    case ScriptEvent::Kind::kSnap:
      if (events.snapshotSink) {
        events.snapshotSink(event.file);
      } else {
        fprintf(stderr, "input script line %d: no screen to snap into %s\n", event.line,
                event.file.c_str());
      }
      break;
  }
  events.gatePolls = 0;
  events.fruitlessPolls = 0;
}

void PlayScript(PollKind kind) {
  EventState& events = Events();
  bool countsAsKeyboardPoll = kind == PollKind::kKeyboard;
  if (kind == PollKind::kKeyboard) events.keyboardPolledSinceIdle = true;
  if (kind == PollKind::kIdle) {
    // A wait loop that polls the keyboard is counted by those polls; one
    // that only idles is counted by its turns.
    countsAsKeyboardPoll = !events.keyboardPolledSinceIdle;
    events.keyboardPolledSinceIdle = false;
  }

  if (events.gate == EventState::Gate::kKeyUnread && events.keys.empty() &&
      events.pendingScan < 0) {
    events.gate = EventState::Gate::kNone;
  }
  if (events.gate != EventState::Gate::kNone && ++events.gatePolls > kUnseenPollLimit) {
    events.gate = EventState::Gate::kNone;
  }
  if (events.holdPolls > 0 && countsAsKeyboardPoll) {
    --events.holdPolls;
    return;  // the poll that ends a hold still sees nothing new
  }
  while (events.gate == EventState::Gate::kNone && events.holdPolls == 0 &&
         events.nextEvent < events.script.size()) {
    Apply(events.script[events.nextEvent++]);
    if (events.holdPolls > 0 && countsAsKeyboardPoll) {
      --events.holdPolls;  // the poll that reaches a hold is its first
      break;
    }
  }
  if (NothingCanCome() && ++events.fruitlessPolls > kFruitlessPollLimit) InputUsedUp();
}

}  // namespace

EventState& Events() {
  static EventState events;
  return events;
}

void Poll(PollKind kind) {
  EventState& events = Events();
  if (!events.started) LoadScriptFromEnvironment();
  if (events.windowButtonsUnseen && ++events.windowButtonsPolls > kUnseenPollLimit) {
    events.windowButtonsUnseen = false;
  }
  if (events.pump && !events.windowButtonsUnseen) events.pump();
  if (events.scripted) {
    PlayScript(kind);
  } else {
    TakeTerminalKeys(events.keys);
  }
}

void MouseSeen() {
  EventState& events = Events();
  events.windowButtonsUnseen = false;
  if (events.gate == EventState::Gate::kMouseUnseen) events.gate = EventState::Gate::kNone;
}

bool NothingCanCome() {
  const EventState& events = Events();
  if (!events.scripted) {
    // Without a window, the terminal is the only source.
    return !events.pump && pc::dos::TerminalInputEnded() && events.keys.empty() &&
           events.pendingScan < 0;
  }
  return NothingButKeysCanCome() && events.keys.empty() && events.pendingScan < 0;
}

bool NothingButKeysCanCome() {
  const EventState& events = Events();
  return events.scripted && events.nextEvent >= events.script.size() && events.holdPolls == 0 &&
         events.gate != EventState::Gate::kMouseUnseen;
}

[[noreturn]] void InputUsedUp() {
  fprintf(stderr, Events().scripted ? "input script used up while the program waits for input\n"
                                    : "standard input ended while the program waits for input\n");
  pc::dos::Terminate(kScriptExhaustedStatus);
}

void Pause() {
  EventState& events = Events();
  if (events.scripted) return;  // scripted runs go as fast as the program polls
  if (pc::dos::TerminalInputEnded() || events.pump) {
    usleep(kPauseMicroseconds);
  } else {
    pc::dos::TerminalKeyWithin(kPauseMicroseconds / 1000);
  }
}

void PostKey(uint16_t code) {
  if (code == kCtrlC && pc::dos::CtrlBreakPressed()) return;
  Events().keys.push_back(code);
}

void PostPointer(int x, int y) {
  EventState& events = Events();
  events.pointerX = std::clamp(x, 0, events.screenWidth - 1);
  events.pointerY = std::clamp(y, 0, events.screenHeight - 1);
}

void PostButtons(uint16_t buttons) {
  EventState& events = Events();
  buttons &= kLeft | kRight | kMiddle;
  if (buttons != events.buttons) {
    events.windowButtonsUnseen = true;
    events.windowButtonsPolls = 0;
  }
  events.buttons = buttons;
}

void SetScreenSize(int width, int height) {
  EventState& events = Events();
  events.screenWidth = std::max(width, 1);
  events.screenHeight = std::max(height, 1);
  PostPointer(events.pointerX, events.pointerY);
}

void SetEventPump(std::function<void()> pump) {
  Events().pump = std::move(pump);
}

void SetSnapshotSink(std::function<void(const std::string& pngPath)> sink) {
  Events().snapshotSink = std::move(sink);
}

bool LoadScript(std::string_view text, std::string& error) {
  std::vector<ScriptEvent> script;
  if (!ParseScript(text, script, error)) return false;
  EventState& events = Events();
  events.started = true;
  events.scripted = true;
  events.script = std::move(script);
  events.nextEvent = 0;
  events.holdPolls = 0;
  events.gate = EventState::Gate::kNone;
  events.fruitlessPolls = 0;
  return true;
}

void Reset() {
  EventState& events = Events();
  // The window's pump and snapshot sink belong to the screen and stay.
  std::function<void()> pump = std::move(events.pump);
  std::function<void(const std::string&)> sink = std::move(events.snapshotSink);
  events = EventState{};
  events.pump = std::move(pump);
  events.snapshotSink = std::move(sink);
  ResetMouseDriver();
  ResetSerialPorts();
}

}  // namespace pc::input
