// Forms driven by input scripts as a user drives them: what the form shows,
// what each click and key does to the record, what RunForm returns, the
// two field editors, and that every wait gives up when the script runs out.
#include "imgconv/shell/forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imgconv/shell/settings.h"
#include "imgconv/shell/text_cells.h"
#include "imgconv/tests/shell_fixture.h"
#include "pc/input/input.h"

namespace imgconv::testing {
namespace {

struct Field {
  FieldKind kind;
  const char* label;
  const char* value;
  uint8_t endsForm = 0;
  int16_t minValue = 0, maxValue = 0;
};

// Forms at the conversion form's place: window at column 20, row 10,
// values at column 45; field i on row 11 + i.
constexpr int16_t kLeft = 20, kTop = 10, kValueColumn = 45;
constexpr int kValueX = 8 * kValueColumn - 5;  // 355
// Clicks land right of labels and values, so the pointer hides neither, and
// inside the narrowest box (column 48).
constexpr int kClickX = 382;
constexpr const char* kCheck = "\xFB";

int RowY(int row) {
  return 10 * row - 8;
}
// A pixel row (y downward) that hits field i.
int FieldY(int i) {
  return RowY(kTop + 1 + i) + 4;
}
std::string Click(const char* button, int x, int y) {
  return std::string("click ") + button + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
}
std::string ClickField(int i, const char* button = "left") {
  return Click(button, kClickX, FieldY(i));
}

FormRecord MakeForm(const std::vector<Field>& fields, int16_t top = kTop) {
  FormRecord form;
  form.title =
      "CONVERT TGA\x1A"
      "6RN";
  for (size_t n = 0; n < fields.size(); ++n) {
    const Field& f = fields[n];
    form.kind[n] = f.kind;
    form.label[n] = f.label;
    form.value[n] = f.value;
    form.endsForm[n] = f.endsForm;
    form.minValue[n] = f.minValue;
    form.maxValue[n] = f.maxValue;
    form.labelColumn[n] = kLeft + 2;
    form.row[n] = uint8_t(top + 1 + n + 1);
  }
  form.fieldCount = int16_t(fields.size());
  return form;
}

// Five fields as the conversion form has them: right edge at column 57
// (text and number fields), bottom bar on row 17.
FormRecord StandardForm() {
  return MakeForm({{kToggleField, "Multiple Input", " "},
                   {kTextField, "Input name", "SCAN"},
                   {kNumberField, "First", "3", 0, 1, 600},
                   {kChoiceField, "Encoded", "Yes", 1},
                   {kToggleField, "Confirm", kCheck}});
}
constexpr int kBottomBarY = 10 * 17 + 8;
constexpr int kLeftHalfX = 200, kRightHalfX = 400;  // the middle is column 38, pixel 304
constexpr int kTitleY = 10 * kTop - 3;

class FormsTest : public ShellTest {
 protected:
  int16_t Show(FormRecord& form, const std::string& script, bool picker = false,
               int16_t buttons = kOkCancelButtons) {
    Script(script);
    int16_t result = -100;
    EXPECT_EQ(
        Run([&] { result = RunForm(settings, kLeft, kTop, kValueColumn, picker, form, buttons); }),
        kNotEnded)
        << script;
    return result;
  }

  // Compares a text cell of a snapshot with what the kit draws for `text`.
  void ExpectText(const std::string& snap, int x, int y, std::string_view text, uint32_t colour,
                  uint32_t background) {
    const Area area{x, y, x + 8 * int(text.size()) - 1, y + 7};
    EXPECT_EQ(Pixels(snap, area), KitText(x, y, text, colour, background))
        << snap << ": \"" << text << "\" at " << x << "," << y;
  }
};

TEST_F(FormsTest, DrawsTitleTriangleButtonsLabelsAndValuesThenPutsTheScreenBack) {
  PaintPattern();
  pc::gx::SetColour(9);
  const auto before = Screen();
  FormRecord form = StandardForm();
  EXPECT_EQ(Show(form, "snap form\nkey Esc\n"), kFormCancelled);
  EXPECT_EQ(Screen(), before);
  uint32_t colour = 0;
  pc::gx::GetColour(colour);
  EXPECT_EQ(colour, 9u);

  Paint({0, 0, 639, 479}, 0);
  // Window: columns 20..57, rows 9..17; the title centred at column 32.
  EXPECT_EQ(Pixels("form", {160, 90, 160, 90}), std::vector<uint32_t>{14});
  EXPECT_EQ(Pixels("form", {455, 175, 456, 175}), (std::vector<uint32_t>{1, 14}));
  ExpectText("form", 8 * 32 - 5, RowY(10),
             "CONVERT TGA\x1A"
             "6RN",
             15, 1);
  ExpectText("form", 8 * 56 - 5, RowY(10), "\x1F", 15, 1);
  ExpectText("form", 8 * 31 - 5, RowY(18), "OK", 14, 1);
  ExpectText("form", 8 * 43 - 5, RowY(18), "Cancel", 14, 1);
  const struct {
    const char* label;
    const char* value;
  } rows[] = {{"Multiple Input", "[ ]"},
              {"Input name", "SCAN"},
              {"First", "3"},
              {"Encoded", "Yes"},
              {"Confirm", "[\xFB]"}};
  for (int i = 0; i < 5; ++i) {
    ExpectText("form", 8 * 22 - 5, RowY(12 + i), rows[i].label, 0, 7);
    ExpectText("form", kValueX, RowY(12 + i), rows[i].value, 0, 7);
  }
}

TEST_F(FormsTest, EachButtonBarHasItsWords) {
  const struct {
    int16_t buttons;
    int column;
    const char* word;
  } cases[] = {{kCancelButton, 36, "Cancel"},
               {kOkButton, 38, "OK"},
               {kOkCancelButtons, 31, "OK"},
               {kDoneButton, 36, "Done"}};
  for (auto c : cases) {
    FormRecord form = StandardForm();
    Show(form, "snap form\nkey Esc\n", false, c.buttons);
    ExpectText("form", 8 * c.column - 5, RowY(18), c.word, 14, 1);
  }
  // Without text or number fields the box is three cells past the values,
  // or as wide as a choice's label needs.
  FormRecord narrow = MakeForm({{kToggleField, "A", " "}});
  narrow.title = "T";
  Show(narrow, "snap form\nkey Esc\n");
  EXPECT_EQ(Pixels("form", {8 * 48, 100, 8 * 48 + 1, 100}), (std::vector<uint32_t>{14, 0}));
  FormRecord wide = MakeForm({{kChoiceField, "A choice of thirty characters.", "x"}});
  wide.title = "T";
  Show(wide, "snap form\nkey Esc\n");
  EXPECT_EQ(Pixels("form", {8 * 52, 100, 8 * 52 + 1, 100}), (std::vector<uint32_t>{14, 0}));
  // A title longer than the fields need widens the box past its own end.
  FormRecord titled = MakeForm({{kToggleField, "A", " "}});
  titled.title = "A TITLE OF THIRTY-TWO CHARACTERS";
  Show(titled, "snap form\nkey Esc\n");
  EXPECT_EQ(Pixels("form", {8 * 56, 100, 8 * 56 + 1, 100}), (std::vector<uint32_t>{14, 0}));
  ExpectText("form", 8 * 23 - 5, RowY(10), "A TITLE OF THIRTY-TWO CHARACTERS", 15, 1);
}

TEST_F(FormsTest, ResultsOfKeysAndClicks) {
  const std::string toggleFirst = ClickField(1);
  const struct {
    std::string script;
    int16_t result, selected;
  } cases[] = {
      {"key Esc\n", kFormCancelled, 0},
      {"key Enter\n", kFormAccepted, 0},
      {"type q\nkey F1\nkey Enter\n", kFormAccepted, 0},  // other keys are dropped
      {toggleFirst + "key Esc\n", kFormCancelled, 1},
      {toggleFirst + "key Enter\n", kFormAccepted, 1},
      {Click("left", kLeftHalfX, kBottomBarY), kFormAccepted, 0},
      {Click("left", kRightHalfX, kBottomBarY), kFormCancelled, 0},
      {Click("middle", kLeftHalfX, kBottomBarY), kFormAccepted, 0},
      {Click("right", kLeftHalfX, 300), kFormAccepted, 0},  // outside the fields, left half
      {Click("right", kRightHalfX, 60), kFormCancelled, 0},
      {Click("left", kLeftHalfX, 300) + "key Esc\n", kFormCancelled, 0},  // does nothing
      {ClickField(4), kFormFieldUsed, 4},
  };
  for (const auto& c : cases) {
    FormRecord form = StandardForm();
    EXPECT_EQ(Show(form, c.script), c.result) << c.script;
    EXPECT_EQ(form.selected, c.selected) << c.script;
  }
  FormRecord form = StandardForm();
  Show(form, "key F1\nkey Esc\n");
  EXPECT_EQ(settings.lastKey, 27) << "the form's keys become the last key";
}

TEST_F(FormsTest, TogglesFlipAndTheRadioGroupKeepsExactlyOneOn) {
  auto group = [] {
    FormRecord form = MakeForm({{kToggleField, "One", kCheck},
                                {kToggleField, "Two", " "},
                                {kToggleField, "Three", " "},
                                {kToggleField, "Alone", " "}});
    form.groupFirst = 1;
    form.groupLast = 3;
    return form;
  };
  const struct {
    std::string script;
    std::string values;  // 'x' on, '.' off
  } cases[] = {
      {ClickField(2), ".x.."},
      {ClickField(1), "x..."},
      {ClickField(2) + ClickField(2), ".x.."},
      {ClickField(3) + ClickField(1), "x..."},
      {ClickField(4), "x..x"},
      {ClickField(4) + ClickField(4), "x..."},
  };
  for (const auto& c : cases) {
    FormRecord form = group();
    Show(form, c.script + "snap form\nkey Esc\n");
    std::string values;
    for (int i = 0; i < 4; ++i) values += form.value[i] == kCheck ? 'x' : '.';
    EXPECT_EQ(values, c.values) << c.script;
    for (int i = 0; i < 4; ++i) {
      ExpectText("form", kValueX, RowY(12 + i), values[i] == 'x' ? "[\xFB]" : "[ ]", 0, 7);
    }
  }

  // A toggle that ends the form flips whatever the group says.
  FormRecord form = group();
  form.endsForm[0] = 1;
  EXPECT_EQ(Show(form, ClickField(1)), kFormFieldUsed);
  EXPECT_EQ(form.selected, 1);
  EXPECT_EQ(form.value[0], " ");
}

TEST_F(FormsTest, EditingLeavesTheScreenBeneathAsItWas) {
  PaintPattern();
  pc::gx::SetColour(9);
  const auto before = Screen();
  FormRecord form = StandardForm();
  const std::string script = ClickField(1) + ClickField(2) + "type NEW\nkey Enter\n" +
                             ClickField(3) + "after 1 polls\nmove 320 136\nclick left\n" +
                             "move 600 400\n" + ClickField(3) + "type 42\nkey Enter\n" +
                             "move 600 400\n" + Click("left", 300, kTitleY) + "key x\n" +
                             Click("left", kLeftHalfX, kBottomBarY);
  EXPECT_EQ(Show(form, script), kFormAccepted);
  EXPECT_EQ(form.value[1], "NEW");
  EXPECT_EQ(form.value[2], "42");
  EXPECT_EQ(Screen(), before);
  uint32_t colour = 0;
  pc::gx::GetColour(colour);
  EXPECT_EQ(colour, 9u);
}

TEST_F(FormsTest, AChoiceThatEndsTheFormIsSetToTheCheckMark) {
  FormRecord form = StandardForm();
  EXPECT_EQ(Show(form, ClickField(4)), kFormFieldUsed);
  EXPECT_EQ(form.selected, 4);
  EXPECT_EQ(form.value[3], kCheck);
}

TEST_F(FormsTest, TheTitleRowPeeksAtTheScreenBeneath) {
  PaintPattern();
  const auto before = Screen();
  FormRecord form = StandardForm();
  const std::string script = ClickField(1) + Click("left", 300, kTitleY) +
                             "snap peek\nmove 600 400\ntype x\nsnap again\n" +
                             Click("left", kLeftHalfX, kBottomBarY);
  EXPECT_EQ(Show(form, script), kFormAccepted);
  EXPECT_EQ(settings.lastKey, 'x') << "the key that ends the peek is the last key";
  EXPECT_EQ(form.selected, 0) << "the form starts afresh";
  EXPECT_EQ(form.value[0], kCheck) << "the record keeps what was done";
  EXPECT_EQ(snaps["peek"], before);
  EXPECT_EQ(Screen(), before);
  Paint({0, 0, 639, 479}, 0);
  ExpectText("again", 8 * 32 - 5, RowY(10),
             "CONVERT TGA\x1A"
             "6RN",
             15, 1);
  ExpectText("again", kValueX, RowY(12), "[\xFB]", 0, 7);
}

TEST_F(FormsTest, PickerModeReturnsTheFieldPickedOrMinusOneForTheLeftHalf) {
  auto picker = [] {
    return MakeForm({{kChoiceField, "First", " "},
                     {kChoiceField, "Second", " "},
                     {kChoiceField, "Third", " "}});
  };
  // Three fields: the bottom bar is row 15.
  const struct {
    std::string script;
    int16_t result;
  } cases[] = {
      {ClickField(3), 3},
      {ClickField(1), 1},
      {"click left 170 158\n", kFormPickerDone},
      {"key Enter\n", kFormPickerDone},
      {"key Esc\n", kFormCancelled},
      {"click left 350 158\n", kFormCancelled},  // the box ends at column 48
  };
  for (const auto& c : cases) {
    FormRecord form = picker();
    EXPECT_EQ(Show(form, c.script, true, kDoneButton), c.result) << c.script;
  }
  FormRecord form = picker();
  form.value[1] = "x";
  EXPECT_EQ(Show(form, "", true, kDoneButton), 2) << "a field already set ends it at once";
}

TEST_F(FormsTest, TwentyNineFieldsFitInOneForm) {
  std::vector<Field> fields;
  std::vector<std::string> labels;
  for (int i = 1; i <= kMaxFormFields; ++i) labels.push_back("F" + std::to_string(i));
  for (const auto& label : labels) fields.push_back({kToggleField, label.c_str(), " "});
  FormRecord form = MakeForm(fields, 1);
  // Field 29 on row 31, the bottom bar on row 32.
  Script("click left 382 " + std::to_string(10 * 31 - 4) + "\nsnap form\nclick left 200 328\n");
  int16_t result = -100;
  ASSERT_EQ(
      Run([&] { result = RunForm(settings, kLeft, 1, kValueColumn, false, form, kOkButton); }),
      kNotEnded);
  EXPECT_EQ(result, kFormAccepted);
  EXPECT_EQ(form.selected, 29);
  EXPECT_EQ(form.value[28], kCheck);
  EXPECT_EQ(form.value[27], " ");
  ExpectText("form", 8 * 22 - 5, RowY(31), "F29", 0, 7);
  ExpectText("form", kValueX, RowY(31), "[\xFB]", 0, 7);
  ExpectText("form", 8 * 34 - 5, RowY(33), "OK", 14, 1);  // middle of columns 20..48
}

// The two editors in a form, field 2 a name ("SCAN"), field 3 a number
// ("3"): the keys, the text the field keeps, and what its cell shows then.
TEST_F(FormsTest, TheFieldEditors) {
  const int y = FieldY(3);
  auto at = [y](int x) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; };
  // The editor's first look at the pointer would take a move that came at
  // once; a user rests a moment before sliding.
  auto slide = [&](int x) { return "after 1 polls\n" + at(x); };
  constexpr int kName = 2, kNumber = 3;
  const struct {
    int field;
    std::string keys;
    const char* text;
    int16_t minValue = 1, maxValue = 600;
  } cases[] = {
      {kName, "key Enter\n", "SCAN"},                      // Enter first keeps the old text
      {kName, "type X\nkey Enter\n", "X"},                 // any other first character replaces it
      {kName, "type ABCDEFGHI\nkey Enter\n", "ABCDEFGH"},  // a ninth character is ignored
      {kName, "type ABC\nkey Backspace\nkey Enter\n", "AB"},
      {kName, "type AB\nkey Insert\n", "AB"},  // Insert ends it with what was typed
      {kName, "type R\nkey Enter\n", "R"},     // the letter is not Insert
      // Any other first key removes the old text too, and the name must be typed anew.
      {kName, "key Insert\ntype N\nkey Enter\n", "N"},
      {kName, "key Esc\nkey F2\nkey Enter\ntype E\nkey Enter\n", "E"},
      {kName, "key Left\ntype L\nkey Enter\n", "L"},
      {kName, "key F1\nkey Insert\ntype F\nkey Insert\n", "F"},
      {kName, "key Backspace\nkey Enter\ntype Z\nkey Enter\n", "Z"},  // too short: edited again
      {kName, "click left 600 400\n", "SCAN"},  // a button leaves it as it was
      {kNumber, "type 25\nkey Enter\n", "25"},
      {kNumber, "type 0000012\nkey Enter\n", "12"},  // any number of characters
      {kNumber, "type 00000000000000000600\nkey Enter\n", "600"},
      {kNumber, "type 99999999999999999999\nkey Enter\ntype 8\nkey Enter\n", "8"},
      {kNumber, "type 0000012\nkey Backspace\nkey Enter\n", "1"},
      {kNumber, "type 2-5\nkey Enter\ntype 7\nkey Enter\n", "7"},  // refused, wiped, again
      {kNumber, "type 601\nkey Enter\ntype 600\nkey Enter\n", "600"},
      {kNumber, "type 12\nkey Backspace\nkey Enter\n", "1"},
      // Nothing taken: the old number stays, and is what the cell shows.
      {kNumber, "key Enter\n", "3"},
      {kNumber, "type 12\nkey Esc\n", "3"},
      {kNumber, "type 123456789\nkey Esc\n", "3"},
      {kNumber, "click right\n", "3"},
      {kNumber, "click middle\n", "3"},
      // The slider: the nearest integer to lo + x (hi - lo) / 639.
      {kNumber, slide(1) + "click left\n", "2"},
      {kNumber, slide(320) + "click left\n", "301"},
      {kNumber, slide(639) + "click left\n", "600"},
      // The middle button leaves the slider running.
      {kNumber, slide(320) + "click middle\n" + "click left\n", "301"},
      // The fine range, 100 either side, only where the range is wider than the screen.
      {kNumber, slide(320) + "click right\n" + at(639) + "click left\n", "1102", 0, 2000},
      {kNumber, slide(320) + "click right\n" + at(0) + "click left\n", "902", 0, 2000},
      {kNumber, slide(320) + "click right\n" + "click right\n" + at(639) + "click left\n", "2000",
       0, 2000},
      {kNumber, slide(320) + "click right\n" + at(639) + "click left\n", "600"},
      // Typing, then moving the pointer, gives the slider back.
      {kNumber, "type 5\n" + at(100) + at(1) + "click left\n", "2"},
      // A key during the slide starts the typing.
      {kNumber, slide(320) + "type 44\nkey Enter\n", "44"},
      // Typing after a slide stays while the pointer rests where the slide left it.
      {kNumber, slide(320) + "type 5\nafter 3 polls\nkey Enter\n", "5"},
      {kNumber, slide(320) + "type 5\nafter 3 polls\n" + at(322) + "after 3 polls\nkey Enter\n",
       "5"},
  };
  for (const auto& c : cases) {
    FormRecord form = StandardForm();
    form.minValue[2] = c.minValue;
    form.maxValue[2] = c.maxValue;
    // The number editor drops keys typed ahead of its end: a move lets Esc through.
    const std::string script = ClickField(c.field) + c.keys + "move 600 400\nsnap form\nkey Esc\n";
    EXPECT_EQ(Show(form, script), kFormCancelled) << c.keys;
    EXPECT_EQ(form.value[size_t(c.field - 1)], c.text) << c.keys;
    EXPECT_EQ(form.selected, c.field) << c.keys;
    // The cell up to the form's right edge: the text, then blank.
    std::string shown = c.text;
    shown.resize(11, ' ');
    ExpectText("form", kValueX, RowY(11 + c.field), shown, 0, 7);
  }
}

TEST_F(FormsTest, TextEditorLengthLimitsAndTheLoneStar) {
  const struct {
    int16_t minLength;
    std::string keys;
    const char* text;
  } cases[] = {
      {-1, "type *\n", "*"},  // ends without Enter
      {-1, "type A*\nkey Enter\n", "A*"},
      {-1, "key Backspace\nkey Enter\n", ""},
      {3, "type AB\nkey Enter\ntype CDE\nkey Enter\n", "CDE"},
      {1, "type *\nkey Enter\n", "*"},
  };
  for (const auto& c : cases) {
    Script(c.keys);
    FieldValue text = "OLD";
    ASSERT_EQ(Run([&] { EditTextField(settings, 10, 10, "Name:", c.minLength, 8, text); }),
              kNotEnded)
        << c.keys;
    EXPECT_EQ(text, c.text) << c.keys;
  }
}

TEST_F(FormsTest, NumberEditorStatusesAndKeysTypedAhead) {
  const struct {
    std::string keys;
    int16_t status, value;
  } cases[] = {
      {"type 9\nkey Enter\n", 0, 9},
      {"key Enter\n", 1, 50},
      {"click right\n", 1, 50},
      {"key Esc\n", 2, 50},
      {"click middle\n", 2, 50},
      {"click both\n", 2, 50},
      {"after 1 polls\nmove 1 100\nclick left\n", 0, 0},
      {"after 1 polls\nmove 1 100\nclick both\n", 2, 50},
  };
  for (const auto& c : cases) {
    Script(c.keys);
    int16_t value = 50, status = -1;
    ASSERT_EQ(Run([&] {
                EditNumberField(settings, 10, 10, "Count", "of lines:", 0, 100, value, status);
              }),
              kNotEnded)
        << c.keys;
    EXPECT_EQ(status, c.status) << c.keys;
    EXPECT_EQ(value, c.value) << c.keys;
  }
  Script("type 9\nkey Enter\ntype abc\n");
  int16_t value = 50, status = -1;
  ASSERT_EQ(
      Run([&] { EditNumberField(settings, 10, 10, "Count", "of lines:", 0, 100, value, status); }),
      kNotEnded);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(settings.lastKey, 'c') << "keys still waiting are read and dropped";
  // The lines opaque from column 11, the number right after the second.
  const auto line1 = Pixels({CellX(11), CellY(9), CellX(11) + 39, CellY(9) + 7});
  const auto line2 = Pixels({CellX(11), CellY(10), CellX(11) + 9 * 8 + 71, CellY(10) + 7});
  EXPECT_EQ(line1, KitText(CellX(11), CellY(9), "Count", 0, 7));
  EXPECT_EQ(line2, KitText(CellX(11), CellY(10), "of lines:9        ", 0, 7));
}

TEST_F(FormsTest, EveryWaitEndsWhenTheScriptRunsOut) {
  const std::string text = ClickField(2), number = ClickField(3);
  const std::string cases[] = {
      "",                                     // the form's own loop
      "type a\n",                             // after a dropped key
      "move 300 300\npress left\n",           // a button held down
      "move 300 300\npress left\ntype ab\n",  // held down, with keys the wait does not read
      Click("left", 300, kTitleY),            // the peek
      text,                                   // the text editor's first wait
      text + "type a\n",                      // its caret
      text + "type ab\nkey Enter\n",          // the form again
      number,                                 // the number editor's wait
      number + "after 1 polls\nmove 100 " + std::to_string(FieldY(3)) + "\n",  // the slider
      number + "type 1\n",                                                     // the typing
      number + "type 1\nkey Enter\n",                                          // the form again
  };
  for (const auto& script : cases) {
    FormRecord form = StandardForm();
    Script(script);
    EXPECT_EQ(
        Run([&] { RunForm(settings, kLeft, kTop, kValueColumn, false, form, kOkCancelButtons); }),
        pc::input::kScriptExhaustedStatus)
        << script;
  }
}

}  // namespace
}  // namespace imgconv::testing
