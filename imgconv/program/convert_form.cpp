/*
 * Runs the conversion form in passes, then converts the chosen files. FormState carries the
 * choices from pass to pass, and the FormRecord is laid out from it again each time. Using the
 * extension, variant or series toggle ends a pass so that labels and field numbers can follow, and
 * ConvertForm copies the names back before the next one. Only an accepted form reaches RunBatch,
 * which builds each pair of paths and stops early at a refusal, a waiting key or a missing input.
 */
#include "imgconv/program/convert_form.h"

#include <string>

#include "imgconv/conv/conversion.h"
#include "imgconv/conv/converters.h"
#include "imgconv/conv/decimal.h"
#include "imgconv/conv/series.h"
#include "imgconv/shell/conversion_stops.h"
#include "imgconv/shell/file_exists.h"
#include "imgconv/shell/forms.h"
#include "imgconv/shell/key_wait.h"
#include "imgconv/shell/message_boxes.h"
#include "imgconv/shell/screen_colours.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"
#include "pc/input/input.h"

namespace imgconv {
namespace {

using Name = korv::FixedString<128>;
using Extension = korv::FixedString<3>;

constexpr int16_t kSeriesLowest = 1;
constexpr int16_t kSeriesHighest = 600;
constexpr int16_t kValueColumnOffset = 25;

// What the form remembers between its passes.
struct FormState {
  Name inputName;
  Name outputName;
  Extension inputExtension = "6RN";
  Extension outputExtension = "TGA";
  bool encoded = true;  // TGA to 6RN
  bool bits32 = true;   // 6RN to TGA
  bool multiple = false;
  int16_t first = 0;
  int16_t last = 0;
  int16_t outputFirst = 0;
  korv::FixedString<40> title;
};

// Field numbers of the two layouts.
struct Layout {
  // Numbers count from 1, and the multiple toggle is the last field in both layouts, which
  // LastFieldOn and the field count rely on. In a series, First and Last take fields 3 and 4 and
  // push the output name from 3 to 5; the output's own First is field 7.
  int16_t output, choice, multiple;
};
constexpr Layout kSingle = {3, 4, 5};
constexpr Layout kSeries = {5, 6, 8};

const Layout& LayoutOf(bool multiple) {
  return multiple ? kSeries : kSingle;
}

// Fields are numbered from 1, the record's arrays from 0. Every attribute set here is rewritten on
// each pass because a slot can change its role: field 5 is the toggle in the single layout but the
// output name in the series layout.
void SetField(FormRecord& form, int16_t field, std::string_view label, FieldKind kind,
              std::string_view value, bool endsForm) {
  const int i = field - 1;
  form.label[i] = label;
  form.kind[i] = kind;
  form.value[i] = value;
  form.endsForm[i] = endsForm ? 1 : 0;
}

void SetNumberField(FormRecord& form, int16_t field, std::string_view label, int16_t value) {
  SetField(form, field, label, kNumberField, IntToStr(value), false);
  form.minValue[field - 1] = kSeriesLowest;
  form.maxValue[field - 1] = kSeriesHighest;
}

// The encoding and bit-depth choices are remembered separately, so switching the direction and
// back brings the earlier choice up again.
std::string_view ChoiceText(const FormState& state) {
  if (state.inputExtension == "TGA") return state.encoded ? "Yes" : "No";
  return state.bits32 ? "32" : "24";
}

void LayOut(Settings& settings, FormRecord& form, FormState& state) {
  form.endsForm.fill(0);
  const Layout& layout = LayoutOf(state.multiple);
  SetField(form, 1, "Input", kTextField, state.inputName, true);
  SetField(form, 2, "   Extension", kChoiceField, state.inputExtension, true);
  if (state.multiple) {
    // The series is looked up again on each pass with multiple input, for the name and extension
    // now in force; the output numbering then starts at the same number.
    FindSeries(settings.imagePath, state.inputName, state.inputExtension, state.first, state.last);
    state.outputFirst = state.first;
    SetNumberField(form, 3, "   First", state.first);
    SetNumberField(form, 4, "   Last", state.last);
    SetNumberField(form, 7, "   First", state.outputFirst);
  }
  SetField(form, layout.output, "Output", kTextField, state.outputName, true);
  SetField(form, layout.choice, state.inputExtension == "TGA" ? "Encoded" : "Bits", kChoiceField,
           ChoiceText(state), true);
  SetField(form, layout.multiple, "Multiple Input", kToggleField,
           state.multiple ? kCheckMarkText : kOffText, true);
  form.fieldCount = layout.multiple;  // the toggle is the last field
}

// Finds the toggle through the field count of the layout last shown, so it must be called before
// LayOut changes that count. When the toggle is switched on in the single layout, this reads
// value[4], which LayOut then overwrites with the output name.
bool LastFieldOn(const FormRecord& form) {
  return form.value[form.fieldCount - 1] != kOffText;
}

void SwapDirection(FormState& state) {
  const bool fromSixRn = state.inputExtension == "6RN";
  state.inputExtension = fromSixRn ? "TGA" : "6RN";
  state.outputExtension = fromSixRn ? "6RN" : "TGA";
}

// Numbered names: the number follows the base name directly.
std::string Numbered(std::string_view name, bool multiple, int16_t number) {
  return std::string(name) + (multiple ? IntToStr(number) : std::string());
}

void RunBatch(Settings& settings, ConversionUi& ui, bool confirm, const Name& inputDirectory,
              const Name& outputDirectory, const FormState& state) {
  // The offset j moves both numberings together: with first 3, last 5 and output first 10, inputs
  // 3, 4 and 5 go to outputs 10, 11 and 12. The return at the bottom is taken at j = 2, where 3
  // equals 5 - 3 + 1.
  for (int16_t j = 0;; ++j) {
    const LongPath inputPath(inputDirectory.str() + "\\" +
                             Numbered(state.inputName, state.multiple, int16_t(state.first + j)) +
                             "." + state.inputExtension.str());
    const std::string outputFile =
        Numbered(state.outputName, state.multiple, int16_t(state.outputFirst + j)) + "." +
        state.outputExtension.str();
    ui.ShowStatus(2, "Convert " + inputPath.str(), true);
    if (confirm) {
      const std::string question =
          state.title.str() + ": " + inputPath.str() + " " + kArrow + " " + outputFile;
      if (!AskYesNo(settings, int16_t(settings.messageBoxColumn), int16_t(settings.messageBoxRow),
                    question, "OK to proceed?", "Yes", "No", kRed, 'Y')) {
        // Declining ends the whole batch, not just this file.
        return;
      }
    }
    // A waiting key stops the batch before the next conversion starts. It is read here so that it
    // does not stay queued for a later reader.
    if (pc::input::KeyPressed()) {
      ReadPlainKey(settings);
      return;
    }
    if (!FileExists(settings, inputPath, false)) {
      ShowErrorBox(ui, inputPath, " does not exist", "CONVERT");
      return;
    }
    pc::dos::ProgramInputs({inputPath.view()});  // never the snapshot or the trace
    const LongPath outputPath(outputDirectory.str() + "\\" + outputFile);
    if (SameFile(inputPath, outputPath)) {
      // Creating the output would cut the input short: refused like a
      // picture the converters cannot take, and the batch goes on.
      ShowErrorBox(ui, outputPath, " is the input file", "CONVERT");
    } else if (state.inputExtension == "TGA") {
      // A failure ends the program inside this call, so the loop goes on only after a conversion
      // that reported success.
      StopOnConversionFailure(settings, state.encoded
                                            ? ConvertTgaToEncoded6rn(inputPath, outputPath, ui)
                                            : ConvertTgaToPlain6rn(inputPath, outputPath, ui));
    } else {
      StopOnConversionFailure(settings, Convert6rnToTga(inputPath, outputPath, state.bits32, ui));
    }
    // Last below first: the batch goes on upward until a number is missing.
    if (!state.multiple || int16_t(j + 1) == int16_t(state.last - state.first + 1)) return;
  }
}

}  // namespace

void ConvertForm(Settings& settings, ConversionUi& ui, bool confirm,
                 std::string_view inputDirectory, std::string_view outputDirectory) {
  FormState state;
  FormRecord form;
  for (int16_t field = 1; field <= kSeries.multiple; ++field) {
    const int i = field - 1;
    form.kind[i] = kToggleField;
    form.labelColumn[i] = uint8_t(settings.messageBoxColumn + 2);
    // With the box at row 10, field 1 lands on row 12 and field 8 on row 19. Rows and label
    // columns are set once and serve both layouts.
    form.row[i] = uint8_t(settings.messageBoxRow + 1 + field);
    form.value[i] = kOffText;
    form.endsForm[i] = 0;
  }
  // The first LastFieldOn thus reads field 8, just set to off, and the form opens in the single
  // layout.
  form.fieldCount = kSeries.multiple;

  int16_t result = kFormFieldUsed;
  while (result == kFormFieldUsed) {
    state.multiple = LastFieldOn(form);
    state.title =
        "CONVERT " + state.inputExtension.str() + " " + kArrow + " " + state.outputExtension.str();
    form.title = state.title;
    LayOut(settings, form, state);
    result = RunForm(settings, int16_t(settings.messageBoxColumn), int16_t(settings.messageBoxRow),
                     int16_t(settings.messageBoxColumn + kValueColumnOffset), false, form,
                     kOkCancelButtons);
    if (result != kFormFieldUsed) break;
    // Still the layout the form was just shown with; a changed toggle takes effect at the top of
    // the next pass.
    const Layout& layout = LayoutOf(state.multiple);
    if (form.selected == 2) SwapDirection(state);
    state.inputName = form.value[0];
    state.outputName = form.value[layout.output - 1];
    if (form.selected == layout.choice) {
      if (state.inputExtension == "TGA") state.encoded = !state.encoded;
      if (state.inputExtension == "6RN") state.bits32 = !state.bits32;
    }
  }
  if (result != kFormAccepted) return;

  state.multiple = LastFieldOn(form);
  const Layout& layout = LayoutOf(state.multiple);
  state.inputName = form.value[0];
  state.inputExtension = form.value[1];
  state.outputName = form.value[layout.output - 1];
  if (state.multiple) {
    state.first = StrToInt(form.value[2]);
    state.last = StrToInt(form.value[3]);
    state.outputFirst = StrToInt(form.value[6]);
  }
  state.outputExtension = state.inputExtension == "6RN" ? "TGA" : "6RN";
  RunBatch(settings, ui, confirm, Name(inputDirectory), Name(outputDirectory), state);
}

}  // namespace imgconv
