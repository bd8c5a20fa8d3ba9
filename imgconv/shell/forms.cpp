/*
 * Runs a modal form: the box is measured from the record and drawn, then one key or pointer state
 * at a time is handled until something ends it. Each turn tries the fields first, then the bars,
 * and edits the caller's FormRecord in place, so the values outlive the window. A click on the
 * title bar closes the box for a look beneath, after which it is drawn again from the same record.
 * The pointer is drawn by XOR, so it must be hidden before anything under it is painted.
 */
#include "imgconv/shell/forms.h"

#include <algorithm>

#include "imgconv/conv/decimal.h"
#include "imgconv/shell/gx_stops.h"
#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/pointer.h"
#include "imgconv/shell/screen_colours.h"
#include "imgconv/shell/settings.h"
#include "imgconv/shell/text_cells.h"
#include "imgconv/shell/windows.h"
#include "pc/gx/gx.h"
#include "pc/input/input.h"

namespace imgconv {
namespace {

constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kEscKey = 27;
constexpr std::string_view kDownTriangle{"\x1F", 1};

int16_t Length(std::string_view text) {
  return int16_t(text.size());
}

// The form's window in text cells: the title bar is the row above `top`,
// the button bar the row `bottom`.
struct FormBox {
  int16_t left, top, right, bottom;
  int16_t Middle() const { return int16_t((left + right) / 2); }
};

// The right edge starts three cells past valueColumn, room for a bracketed toggle, and grows for
// editors, choice labels and the title. With left 10, top 4, valueColumn 30 and five fields, one
// of them a text field, right is at least 42 and bottom is 11.
FormBox MeasureForm(int16_t left, int16_t top, int16_t valueColumn, const FormRecord& form,
                    int16_t count) {
  int16_t right = int16_t(valueColumn + 3);
  for (int16_t i = 0; i < count; ++i) {
    if (form.kind[i] == kTextField || form.kind[i] == kNumberField)
      right = std::max<int16_t>(right, int16_t(valueColumn + 12));
    if (form.kind[i] == kChoiceField)
      right = std::max<int16_t>(right, int16_t(left + Length(form.label[i]) + 2));
  }
  // A long title widens the box rather than running over its edges, where
  // closing the window would not clean it up; the down triangle keeps its
  // own cell.
  right = std::max<int16_t>(right, int16_t(left + Length(form.title) + 4));
  return {left, top, right, int16_t(top + count + 2)};
}

FieldValue Shown(const FormRecord& form, int16_t i) {
  if (form.kind[i] != kToggleField) return form.value[i];
  FieldValue shown = "[";
  shown += form.value[i];
  shown += "]";
  return shown;
}

// Turn judges a click by the half of the box it falls in, not by these labels. With two buttons,
// left 10 and right 40, OK starts at 19 and Cancel at 29, either side of the middle at 25.
void DrawButtons(Settings& settings, const FormBox& box, int16_t buttons) {
  const int16_t row = int16_t(box.bottom + 1);
  switch (buttons) {
    case kCancelButton:
      DrawTextAt(settings, int16_t(box.Middle() - 2), row, "Cancel");
      break;
    case kOkButton:
      DrawTextAt(settings, box.Middle(), row, "OK");
      break;
    case kOkCancelButtons:
      DrawTextAt(settings, int16_t((2 * box.left + box.right) / 3 - 1), row, "OK");
      DrawTextAt(settings, int16_t((box.left + 2 * box.right) / 3 - 1), row, "Cancel");
      break;
    case kDoneButton:
      DrawTextAt(settings, int16_t(box.Middle() - 2), row, "Done");
      break;
    default:
      break;
  }
}

void DrawForm(Settings& settings, const FormBox& box, int16_t valueColumn, const FormRecord& form,
              int16_t count, int16_t buttons) {
  OpenWindow(settings, settings.windowImage, box.left, int16_t(box.top - 1), box.right, box.bottom,
             false);
  GxCheck(settings, pc::gx::SetColour(kWhite));
  DrawTextAt(settings, int16_t((box.left + box.right - Length(form.title)) / 2 + 1), box.top,
             form.title);
  DrawTextAt(settings, int16_t(box.right - 1), box.top, kDownTriangle);
  GxCheck(settings, pc::gx::SetColour(kYellow));
  DrawButtons(settings, box, buttons);
  GxCheck(settings, pc::gx::SetColour(kBlack));
  for (int16_t i = 0; i < count; ++i) {
    DrawTextAt(settings, form.labelColumn[i], form.row[i], form.label[i]);
    DrawTextAt(settings, valueColumn, form.row[i], Shown(form, i));
  }
}

// Must use the same corners as the OpenWindow call in DrawForm, title row included, or the wrong
// area is put back.
void CloseForm(Settings& settings, const FormBox& box) {
  const PixelArea area = WindowArea(box.left, int16_t(box.top - 1), box.right, box.bottom);
  CloseWindow(settings, settings.windowImage, area.x1, area.y1, area.x2, area.y2);
}

// One showing of a form: what a turn of the event loop sees and does.
class FormSession {
 public:
  enum class Step { kKeepGoing, kPeek, kEnd };

  FormSession(Settings& settings, const FormBox& box, int16_t valueColumn, bool pickerMode,
              FormRecord& form, int16_t count)
      : settings_(settings),
        box_(box),
        valueColumn_(valueColumn),
        pickerMode_(pickerMode),
        form_(form),
        count_(count) {}

  // Reads one key or one pointer state and acts on it; `result` is set when
  // the form ends.
  Step Turn(TrackedPointer& pointer, int16_t& result) {
    int16_t x = pointer.x, y = pointer.y, buttons = kNoButton;
    if (pc::input::KeyPressed()) {
      const KeyStroke key = ReadKeyStroke(settings_);
      if (key.code == kEscKey) {
        result = kFormCancelled;
        return Step::kEnd;
      }
      if (key.code != kEnterKey) return Step::kKeepGoing;
      // Enter clicks the left half of the button bar.
      x = int16_t(8 * box_.left + 2);
      // This y is the first pixel row of the bar, so both bar tests below hold: for bottom 11, y
      // is 364, 474 - y is 110 and (475 - y) / 10 is 11.
      y = int16_t(474 - 10 * box_.bottom);
      buttons = kLeftButton;
    } else {
      // Follow returns after the buttons are up again, with the position of the press, so one
      // click acts once.
      pointer.Follow();
      x = pointer.x;
      y = pointer.y;
      buttons = pointer.buttons;
    }

    if (buttons != kNoButton) {
      for (int16_t i = 0; i < count_; ++i) {
        if (!Hit(i, x, y)) continue;
        form_.selected = int16_t(i + 1);
        // The field is repainted under the arrow; if it were still drawn, the next XOR would leave
        // marks instead of erasing it.
        pointer.Hide();
        Use(i);
        pointer.Show();
        // The click is spent, so the bar and title tests below do not take it too.
        buttons = kNoButton;
        if (form_.endsForm[i] == 1) {
          result = kFormFieldUsed;
          return Step::kEnd;
        }
        break;  // fields sharing a row: the first one takes the click
      }
    }

    const bool inLeftHalf = Between(8 * box_.left, x, 8 * box_.Middle());
    int16_t soFar = kFormCancelled;
    if (!pickerMode_) {
      soFar = inLeftHalf ? kFormAccepted : kFormCancelled;
    } else {
      if (buttons == kLeftButton && inLeftHalf && (475 - y) / 10 == box_.bottom) {
        result = kFormPickerDone;
        return Step::kEnd;
      }
      // Picker mode ends on a turn that finds a value other than kOffText here, searching from the
      // last field: with 2 and 5 on, the result is 5. The values must start as kOffText for the
      // form to stay open.
      for (int16_t i = count_ - 1; i >= 0; --i) {
        if (form_.value[i] == kOffText) continue;
        result = int16_t(i + 1);
        return Step::kEnd;
      }
    }

    const bool acrossBox = Between(8 * box_.left, x, 8 * box_.right);
    // y counts up from the bottom of the screen; for top 4 the title bar is y 436 to 445.
    if (buttons == kLeftButton && acrossBox && (485 - y) / 10 == box_.top) return Step::kPeek;
    const bool onButtonBar = acrossBox && Between(10 * box_.bottom, 474 - y, 10 * box_.bottom + 10);
    // The right button ends the form from anywhere off a field; outside picker mode x alone then
    // decides between accept and cancel.
    if ((buttons != kNoButton && onButtonBar) || buttons == kRightButton) {
      result = soFar;
      return Step::kEnd;
    }
    return Step::kKeepGoing;
  }

 private:
  // Rows are 10 pixels high and columns 8 wide; row 5 covers 474 - y from 40 to 49, which is y 425
  // to 434.
  bool Hit(int16_t i, int16_t x, int16_t y) const {
    const int16_t row = form_.row[i];
    return Between(8 * box_.left, x, 8 * box_.right) &&
           Between(10 * (row - 1), 474 - y, 10 * row - 1);
  }

  void Use(int16_t i) {
    FieldValue& value = form_.value[i];
    const int16_t row = form_.row[i];
    switch (form_.kind[i]) {
      case kToggleField:
        Toggle(i);
        break;
      case kTextField:
        // Starts a column early because the editor puts a blank after the empty prompt, so the
        // text lands on valueColumn.
        EditTextField(settings_, int16_t(valueColumn_ - 1), row, "", 1, 8, value);
        break;
      case kNumberField: {
        int16_t number = StrToInt(value), status = kNumberNotEntered;
        EditNumberField(settings_, int16_t(valueColumn_ - 1), row, "", "", form_.minValue[i],
                        form_.maxValue[i], number, status);
        if (status == kNumberAccepted) value = IntToStr(number);
        break;
      }
      case kChoiceField:
        // Drawn before the value is replaced, or the check mark would appear in place of the text.
        DrawTextOpaqueAt(settings_, valueColumn_, row, kBlack, true, value);
        value = kCheckMarkText;
        break;
      default:
        break;
    }
  }

  // The group bounds count fields from 1 while i counts from 0; the default bounds 1 and 0 match
  // nothing.
  bool InGroup(int16_t i) const {
    return Between(form_.groupFirst, i + 1, form_.groupLast) && form_.kind[i] == kToggleField;
  }

  // Flips the toggle; inside the radio group the clicked one is the one on.
  void Toggle(int16_t i) {
    form_.value[i] = form_.value[i] == kCheckMarkText ? kOffText : kCheckMarkText;
    if (form_.endsForm[i] == 0 && InGroup(i)) {
      // A click on the group's lit toggle has just turned it off; with no other on, it goes back
      // on. With 2 on in a group of 1 to 3, clicking 2 keeps it and clicking 3 moves the mark to
      // 3.
      bool anyOn = false;
      for (int16_t j = 0; j < count_; ++j) anyOn |= InGroup(j) && form_.value[j] == kCheckMarkText;
      if (!anyOn) form_.value[i] = kCheckMarkText;
      for (int16_t j = 0; j < count_; ++j) {
        if (j != i && InGroup(j)) form_.value[j] = kOffText;
      }
    }
    for (int16_t j = 0; j < count_; ++j) {
      if (form_.kind[j] == kToggleField)
        DrawTextOpaqueAt(settings_, valueColumn_, form_.row[j], kBlack, true, Shown(form_, j));
    }
  }

  Settings& settings_;
  const FormBox box_;
  const int16_t valueColumn_;
  const bool pickerMode_;
  FormRecord& form_;
  const int16_t count_;
};

}  // namespace

int16_t RunForm(Settings& settings, int16_t left, int16_t top, int16_t valueColumn, bool pickerMode,
                FormRecord& form, int16_t buttons) {
  uint32_t colour = 0;
  GxCheck(settings, pc::gx::GetColour(colour));
  const int16_t count = std::clamp<int16_t>(form.fieldCount, 0, kMaxFormFields);
  const FormBox box = MeasureForm(left, top, valueColumn, form, count);
  FormSession session(settings, box, valueColumn, pickerMode, form, count);
  int16_t result = kFormCancelled;
  for (;;) {
    DrawForm(settings, box, valueColumn, form, count, buttons);
    form.selected = 0;
    // Made after the form is drawn, because the arrow is XORed with what is on the screen at that
    // moment.
    TrackedPointer pointer(settings, true);
    FormSession::Step step;
    while ((step = session.Turn(pointer, result)) == FormSession::Step::kKeepGoing) {
      pc::input::Idle();
    }
    // Erased while the form's pixels are still beneath it; after closing, it would stamp an arrow
    // on the restored screen.
    pointer.Hide();
    CloseForm(settings, box);
    if (step == FormSession::Step::kEnd) break;
    // A peek at the screen beneath, until a key or a click.
    WaitKeyOrClick(settings, false);
  }
  GxCheck(settings, pc::gx::SetColour(colour));
  return result;
}

}  // namespace imgconv
