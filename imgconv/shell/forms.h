// Forms on imgconv's screen: a window with a title, up to 29 labelled fields
// and a bar of buttons, driven by the pointer and the keyboard, and the two
// in-place editors the fields use. The caller describes a form in a
// FormRecord, RunForm shows it and edits the values in place, and the caller
// reads them back and decides whether to show the form again.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/fixed_string.h"
#include "imgconv/shell/settings.h"

namespace imgconv {

inline constexpr int kMaxFormFields = 29;

// A toggle's value when on, and what a picked choice field is set to: the
// check mark of the PC character set.
inline constexpr char kCheckMark = char(0xFB);
inline constexpr std::string_view kCheckMarkText{"\xFB", 1};
inline constexpr std::string_view kOffText{" "};

using FieldLabel = korv::FixedString<40>;
using FieldValue = korv::FixedString<12>;

enum FieldKind : uint8_t {
  kToggleField = 1,  // " " or the check mark, shown as "[" + value + "]"
  kTextField = 2,    // 1 to 8 characters
  kNumberField = 3,  // a decimal number from minValue to maxValue
  kChoiceField = 4,  // shown as its text; a click sets it to the check mark
};

// The bottom bar's buttons.
enum FormButtons : int16_t {
  kCancelButton = 0,
  kOkButton = 1,
  kOkCancelButtons = 2,
  kDoneButton = 3,
};

// RunForm's results: 0 cancel (Esc, or ended in the right half), 1 accept
// (ended in the left half, or Enter), 2 a field that ends the form was used
// (`selected` holds its number); -1 in picker mode when the bottom bar's
// left half was clicked.
inline constexpr int16_t kFormCancelled = 0;
inline constexpr int16_t kFormAccepted = 1;
inline constexpr int16_t kFormFieldUsed = 2;
inline constexpr int16_t kFormPickerDone = -1;

// Field i (1 to fieldCount) is at index i - 1 of every array. Cells are text
// cells of the screen (column, row).
struct FormRecord {
  korv::FixedString<40> title;
  int16_t groupFirst = 1;  // the radio group; first > last means no group
  int16_t groupLast = 0;
  std::array<uint8_t, kMaxFormFields> endsForm{};  // 1: using the field ends the form with 2
  std::array<uint8_t, kMaxFormFields> labelColumn{};
  std::array<uint8_t, kMaxFormFields> row{};
  std::array<FieldKind, kMaxFormFields> kind{};
  std::array<int16_t, kMaxFormFields> minValue{};
  std::array<int16_t, kMaxFormFields> maxValue{};
  std::array<FieldLabel, kMaxFormFields> label{};
  std::array<FieldValue, kMaxFormFields> value{};
  int16_t fieldCount = 0;
  int16_t selected = 0;  // the field used last, 0 if none
};

// Shows `form` with its window at (left, top), values at valueColumn, and
// runs it until it ends. The screen beneath comes back and the colour is
// restored on every exit.
int16_t RunForm(Settings& settings, int16_t left, int16_t top, int16_t valueColumn, bool pickerMode,
                FormRecord& form, int16_t buttons);

// Edits `text` in place at (column, row) after `prompt` + " ". A button
// ends it at once with the text unchanged. The first key that edits (a
// character " " to "z", Backspace) replaces the old text; Enter and Insert
// end the typing with what is there, so either as the first key keeps the
// old text; other keys do nothing. Typing stops at maxLength; a text shorter
// than minLength (or an old one longer than maxLength) is wiped and edited
// again (minLength -1: any length, and a lone "*" ends it at once).
void EditTextField(Settings& settings, int16_t column, int16_t row, std::string_view prompt,
                   int16_t minLength, int16_t maxLength, FieldValue& text);

// Edits a number from minValue to maxValue at (column, row), line1 and line2
// drawn above and at it: by the pointer's x as a slider (the right button
// narrows it to 100 either side when the range is wider than the screen),
// or typed ("-" and digits; a text that is not a number within the bounds
// is wiped and the editing starts again). The value changes only with
// kNumberAccepted; the field shows the number kept. Keys typed ahead of the
// end are dropped.
inline constexpr int16_t kNumberAccepted = 0;    // Enter on a number, left button
inline constexpr int16_t kNumberNotEntered = 1;  // Enter on nothing, right button
inline constexpr int16_t kNumberCancelled = 2;   // Esc, middle button
void EditNumberField(Settings& settings, int16_t column, int16_t row, std::string_view line1,
                     std::string_view line2, int16_t minValue, int16_t maxValue, int16_t& value,
                     int16_t& status);

// The caret at pixel (x, y): drawn, a fixed time waited (ending at once when a
// key is waiting), erased, the same time waited again.
void BlinkCaret(Settings& settings, int16_t x, int16_t y);

inline constexpr bool Between(int32_t lo, int32_t v, int32_t hi) {
  return lo <= v && v <= hi;
}

}  // namespace imgconv
