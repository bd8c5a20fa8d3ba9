// The in-place editors of the form fields and the caret they blink.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "imgconv/conv/decimal.h"
#include "imgconv/shell/forms.h"
#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/pointer.h"
#include "imgconv/shell/screen_colours.h"
#include "imgconv/shell/settings.h"
#include "imgconv/shell/text_cells.h"
#include "pc/gx/gx.h"
#include "pc/input/input.h"

namespace imgconv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kCaretPhase = std::chrono::milliseconds(250);
constexpr uint8_t kBackspaceKey = 8;
constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kEscKey = 27;
constexpr int16_t kCell = 8;

// A pointer that moves no further than this still counts as resting.
constexpr int16_t kPointerSlack = 2;
// The slider's fine range reaches this far either side of the value.
constexpr int32_t kFineReach = 100;
// The widest 16-bit number, "-32768". Typing takes any number of
// characters (leading zeros too) but shows only its last six, so the digits
// stay inside the cells the editor clears and never run past the window.
constexpr size_t kLongestNumber = 6;
// The slider shows three blanks after the number.
constexpr std::string_view kSliderTail = "   ";

void DrawCaret(Settings& settings, int16_t x, int16_t y, uint32_t colour) {
  uint32_t saved = 0;
  GxCheck(settings, pc::gx::GetColour(saved));
  GxCheck(settings, pc::gx::SetColour(colour));
  GxCheck(settings, pc::gx::DrawRectangle(x, int16_t(y + 6), int16_t(x + 8), int16_t(y + 7),
                                          pc::gx::kOutline));
  GxCheck(settings, pc::gx::SetColour(saved));
}

// A light-grey box over `cells` text cells from pixel (x, y).
void ClearCells(Settings& settings, int16_t x, int16_t y, int32_t cells) {
  if (cells <= 0) return;
  GxCheck(settings, pc::gx::SetFillStyle(pc::gx::kSolidFill, kLightGrey, true));
  GxCheck(settings, pc::gx::DrawRectangle(x, y, int16_t(x + kCell * cells - 1), int16_t(y + 7),
                                          pc::gx::kFill));
}

void DrawTextAtPixel(Settings& settings, int16_t x, int16_t y, std::string_view text) {
  GxCheck(settings, pc::gx::MoveTo(x, y));
  GxCheck(settings, pc::gx::DrawText(text));
}

// One phase of the caret; a key waiting ends it at once.
void WaitCaretPhase() {
  const Clock::time_point end = Clock::now() + kCaretPhase;
  while (!pc::input::KeyPressed() && Clock::now() < end) pc::input::Idle();
}

// The caret of a wait that watches the pointer as well as the keyboard: it
// is switched on and off by the clock while the wait goes on turning.
class BlinkingCaret {
 public:
  explicit BlinkingCaret(Settings& settings) : settings_(settings) {}

  void Park(int16_t x, int16_t y) {
    Erase();
    x_ = x;
    y_ = y;
    phaseEnd_ = Clock::now();
  }
  void Tick() {
    if (Clock::now() < phaseEnd_) return;
    on_ = !on_;
    DrawCaret(settings_, x_, y_, on_ ? kBlack : kLightGrey);
    phaseEnd_ = Clock::now() + kCaretPhase;
  }
  void Erase() {
    if (on_) DrawCaret(settings_, x_, y_, kLightGrey);
    on_ = false;
  }

 private:
  Settings& settings_;
  int16_t x_ = 0, y_ = 0;
  bool on_ = false;
  Clock::time_point phaseEnd_{};
};

// Keys typed ahead of the editor's end are not meant for what follows.
void DropWaitingKeys(Settings& settings) {
  while (pc::input::KeyPressed()) ReadKeyStroke(settings);
}

// "-" and digits only, within 16 bits; any number of leading zeros.
std::optional<int16_t> TypedNumber(const std::string& typed) {
  const size_t digitsFrom = !typed.empty() && typed[0] == '-' ? 1 : 0;
  if (typed.size() == digitsFrom) return std::nullopt;
  if (typed.find_first_not_of("0123456789", digitsFrom) != std::string::npos) return std::nullopt;
  int32_t magnitude = 0;
  for (size_t i = digitsFrom; i < typed.size(); ++i) {
    // Held just past the 16-bit range, so a long run of digits cannot overflow.
    magnitude = std::min<int32_t>(magnitude * 10 + (typed[i] - '0'), INT16_MAX + 2);
  }
  const int32_t number = digitsFrom ? -magnitude : magnitude;
  if (number < INT16_MIN || number > INT16_MAX) return std::nullopt;
  return int16_t(number);
}

// The number alone at its cell, over whatever the slider or the typing
// left there.
void ShowKeptNumber(Settings& settings, int16_t x0, int16_t y0, int16_t value) {
  std::string text = IntToStr(value);
  text.resize(std::max(text.size(), kLongestNumber + kSliderTail.size()), ' ');
  DrawTextAtPixel(settings, x0, y0, text);
}

// The number editor's state between its steps: the number's place, the
// bounds, the pointer as last read, and what is shown at the number's cell.
class NumberEditor {
 public:
  NumberEditor(Settings& settings, int16_t x0, int16_t y0, int16_t minValue, int16_t maxValue,
               int16_t value)
      : settings_(settings),
        x0_(x0),
        y0_(y0),
        minValue_(minValue),
        maxValue_(maxValue),
        value_(value),
        caret_(settings) {
    shownCells_ = int32_t(IntToStr(value).size());
  }

  // The status; the value to keep is value().
  int16_t Run() {
    ReadPointer(settings_, x_, y_, buttons_, true);
    for (;;) {
      ClearCells(settings_, x0_, y0_, shownCells_);
      shownCells_ = 0;
      caret_.Park(x0_, y0_);
      restingX_ = x_;  // where it was last seen: a move that ended the typing counts from there
      const Wake wake = WaitForUser();
      caret_.Erase();
      if (wake == Wake::kRightButton) return kNumberNotEntered;
      if (wake == Wake::kMiddleButton) return kNumberCancelled;
      if (wake == Wake::kMoved) {
        if (std::optional<int16_t> status = Slide()) return *status;
      }
      if (std::optional<int16_t> status = Type()) return *status;
    }
  }

  int16_t value() const { return value_; }

 private:
  enum class Wake { kMoved, kKey, kRightButton, kMiddleButton };

  bool Moved() const { return std::abs(x_ - restingX_) > kPointerSlack; }

  // Starts from the pointer as last read; a left button alone does nothing.
  Wake WaitForUser() {
    for (;;) {
      if (buttons_ == kRightButton) return Wake::kRightButton;
      if (buttons_ == kMiddleButton) return Wake::kMiddleButton;
      if (Moved()) return Wake::kMoved;
      caret_.Tick();
      if (pc::input::KeyPressed()) return Wake::kKey;
      pc::input::Idle();
      ReadPointer(settings_, x_, y_, buttons_, true);
    }
  }

  int16_t SliderValue(int32_t lo, int32_t hi) const {
    const double largestX = settings_.screenWidth - 1;
    return int16_t(lo + std::lround(x_ * double(hi - lo) / largestX));
  }

  // The value follows the pointer's x across the screen until the left
  // button or a key; the middle button does nothing here. Ends with the
  // status, or without one when a key is waiting.
  std::optional<int16_t> Slide() {
    int32_t lo = minValue_, hi = maxValue_;
    const bool fineRangeOffered = int32_t(maxValue_) - minValue_ > settings_.screenWidth - 1;
    bool fine = false;
    std::optional<int16_t> shown;
    for (;;) {
      const int16_t value = SliderValue(lo, hi);
      if (value != shown) {
        shown = value;
        const std::string text = IntToStr(value) + std::string(kSliderTail);
        DrawTextAtPixel(settings_, x0_, y0_, text);
        shownCells_ = std::max(shownCells_, int32_t(text.size()));
      }
      if (pc::input::KeyPressed()) return std::nullopt;
      ReadPointer(settings_, x_, y_, buttons_, true);
      if (buttons_ == kLeftButton) {
        value_ = *shown;
        return kNumberAccepted;
      }
      if (buttons_ == kRightButton && fineRangeOffered) {
        fine = !fine;
        lo = fine && *shown - kFineReach > minValue_ ? *shown - kFineReach : minValue_;
        hi = fine && *shown + kFineReach < maxValue_ ? *shown + kFineReach : maxValue_;
      }
      pc::input::Idle();
    }
  }

  // A number typed at the keyboard. Ends with the status, or without one
  // when the editing starts again (a refused number, the pointer moved).
  std::optional<int16_t> Type() {
    // The typing's cells, from the number's own: one cell further left would
    // take the last character of line2 with it.
    ClearCells(settings_, x0_, y0_, int32_t(kLongestNumber));
    shownCells_ = 0;
    // A move abandons the typing when it leaves the place the pointer had
    // as the typing started, wherever a slide before it began.
    restingX_ = x_;
    std::string typed;
    caret_.Park(x0_, y0_);
    for (;;) {
      caret_.Tick();
      if (pc::input::KeyPressed()) {
        const KeyStroke key = ReadKeyStroke(settings_);
        caret_.Erase();
        const char c = char(key.code);
        if (c == '-' || (c >= '0' && c <= '9')) {
          typed += c;
          ShowTyped(typed);
        } else if (key.code == kBackspaceKey && !typed.empty()) {
          typed.pop_back();
          ShowTyped(typed);
        } else if (key.code == kEscKey) {
          return kNumberCancelled;
        } else if (key.code == kEnterKey) {
          if (typed.empty()) return kNumberNotEntered;
          const std::optional<int16_t> number = TypedNumber(typed);
          if (number && Between(minValue_, *number, maxValue_)) {
            value_ = *number;
            return kNumberAccepted;
          }
          return std::nullopt;  // wiped when the editing starts again
        }
        caret_.Park(int16_t(x0_ + kCell * shownCells_), y0_);
        continue;
      }
      ReadPointer(settings_, x_, y_, buttons_, true);
      buttons_ = kNoButton;  // typing takes no clicks
      if (Moved()) {
        caret_.Erase();
        return std::nullopt;
      }
      pc::input::Idle();
    }
  }

  // The last six characters typed, over the typing's cells.
  void ShowTyped(const std::string& typed) {
    std::string shown = typed.substr(typed.size() - std::min(typed.size(), kLongestNumber));
    shownCells_ = int32_t(shown.size());
    shown.resize(kLongestNumber, ' ');
    DrawTextAtPixel(settings_, x0_, y0_, shown);
  }

  Settings& settings_;
  const int16_t x0_, y0_, minValue_, maxValue_;
  int16_t value_;
  int16_t x_ = kRestingPointerX, y_ = kRestingPointerY, buttons_ = kNoButton;
  int16_t restingX_ = kRestingPointerX;
  int32_t shownCells_ = 0;
  BlinkingCaret caret_;
};

// The text being edited and its caret, at a pixel row.
class TextLine {
 public:
  TextLine(Settings& settings, int16_t startX, int16_t y, FieldValue& text)
      : settings_(settings), startX_(startX), y_(y), text_(text) {}

  int16_t CaretX() const { return int16_t(startX_ + kCell * int16_t(text_.size())); }
  int16_t y() const { return y_; }
  size_t size() const { return text_.size(); }
  bool IsLoneStar() const { return text_ == "*"; }

  void Append(char c) {
    DrawTextAtPixel(settings_, CaretX(), y_, std::string_view(&c, 1));
    text_ += c;
  }
  void RemoveLast() {
    if (text_.empty()) return;
    text_.Truncate(text_.size() - 1);
    ClearCells(settings_, CaretX(), y_, 1);
  }
  void RemoveAll() {
    ClearCells(settings_, startX_, y_, int32_t(text_.size()));
    text_ = "";
  }

 private:
  Settings& settings_;
  const int16_t startX_, y_;
  FieldValue& text_;
};

bool IsTextCharacter(const KeyStroke& key) {
  return key.code >= ' ' && key.code <= 'z';
}

// One pass of typing, until Enter or Insert (or a lone "*" when minLength
// is -1). The first key, whatever it is but Enter, removes the old text
// (Esc, an arrow or Insert too), so only Enter first keeps it; other keys
// than characters, Backspace, Enter and Insert do nothing more.
void TypeTextPass(Settings& settings, TextLine& line, int16_t minLength, int16_t maxLength,
                  bool& firstKey) {
  for (;;) {
    while (!pc::input::KeyPressed()) BlinkCaret(settings, line.CaretX(), line.y());
    const KeyStroke key = ReadKeyStroke(settings);
    if (firstKey && key.code != kEnterKey) line.RemoveAll();
    firstKey = false;
    if (key.code == kEnterKey || key.IsInsert()) return;
    if (key.code == kBackspaceKey) {
      line.RemoveLast();
    } else if (IsTextCharacter(key) && int16_t(line.size()) < maxLength) {
      const bool wasEmpty = line.size() == 0;
      line.Append(char(key.code));
      if (minLength == -1 && wasEmpty && line.IsLoneStar()) return;
    }
  }
}

}  // namespace

void BlinkCaret(Settings& settings, int16_t x, int16_t y) {
  DrawCaret(settings, x, y, kBlack);
  WaitCaretPhase();
  DrawCaret(settings, x, y, kLightGrey);
  WaitCaretPhase();
}

void EditTextField(Settings& settings, int16_t column, int16_t row, std::string_view prompt,
                   int16_t minLength, int16_t maxLength, FieldValue& text) {
  uint32_t colour = 0;
  GxCheck(settings, pc::gx::GetColour(colour));
  GxCheck(settings, pc::gx::SetColour(kBlack));
  // Bounds no text could meet would keep the editor going for ever.
  maxLength = std::clamp<int16_t>(maxLength, 0, int16_t(FieldValue::kCapacity));
  minLength = std::min(minLength, maxLength);

  std::string shown(prompt);
  shown += ' ';
  shown += text.view();
  DrawTextAt(settings, column, row, shown);
  int16_t caretX = 0, y = 0;
  GxCheck(settings, pc::gx::GetPosition(caretX, y));
  TextLine line(settings, int16_t(caretX - kCell * int16_t(text.size())), y, text);

  // The caret shows the field is being edited while the pointer is followed.
  DrawCaret(settings, caretX, y, kBlack);
  TrackedPointer pointer(settings, true);
  while (!pc::input::KeyPressed() && pointer.buttons == kNoButton) {
    pc::input::Idle();
    pointer.Follow();
  }
  pointer.Hide();
  DrawCaret(settings, caretX, y, kLightGrey);
  if (pointer.buttons == kNoButton) {
    bool firstKey = true;
    for (;;) {
      TypeTextPass(settings, line, minLength, maxLength, firstKey);
      if (Between(minLength, int16_t(line.size()), maxLength)) break;
      line.RemoveAll();
    }
  }
  GxCheck(settings, pc::gx::SetColour(colour));
}

void EditNumberField(Settings& settings, int16_t column, int16_t row, std::string_view line1,
                     std::string_view line2, int16_t minValue, int16_t maxValue, int16_t& value,
                     int16_t& status) {
  uint32_t colour = 0;
  GxCheck(settings, pc::gx::GetColour(colour));
  GxCheck(settings, pc::gx::SetTextTransparent(false));
  GxCheck(settings, pc::gx::SetBackgroundColour(kLightGrey));
  GxCheck(settings, pc::gx::SetColour(kBlack));
  DrawTextAt(settings, int16_t(column + 1), int16_t(row - 1), line1);
  DrawTextAt(settings, int16_t(column + 1), row, line2);
  int16_t x0 = 0, y0 = 0;
  GxCheck(settings, pc::gx::GetPosition(x0, y0));

  NumberEditor editor(settings, x0, y0, minValue, maxValue, value);
  status = editor.Run();
  if (status == kNumberAccepted) value = editor.value();
  // What was kept is what the field shows, also when the editing was left
  // with the number wiped or with digits that were not taken: the form
  // draws its values only when it opens, so the cell would belie the value.
  ShowKeptNumber(settings, x0, y0, value);
  DropWaitingKeys(settings);
  GxCheck(settings, pc::gx::SetTextTransparent(true));
  GxCheck(settings, pc::gx::SetBackgroundColour(kBlack));
  GxCheck(settings, pc::gx::SetColour(colour));
}

}  // namespace imgconv
