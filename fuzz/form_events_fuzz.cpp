// imgconv's form engine driven by any bytes turned into an input script:
// keys (characters, Enter, Esc, Backspace, Insert, arrows), moves, clicks,
// presses and releases of every button, and holds, over a form with a field
// of every kind and a radio group, in normal and picker mode. A normal form
// is shown again while it returns 2, as the conversion form does. Every run
// must come back, or end because the script ran out; a form that came back
// must have put the screen beneath it back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imgconv/shell/forms.h"
#include "imgconv/shell/pointer.h"
#include "imgconv/shell/screen_setup.h"
#include "imgconv/shell/settings.h"
#include "imgconv/shell/windows.h"
#include "pc/dos/dos.h"
#include "pc/gx/gx.h"
#include "pc/input/input.h"
#include "pc/xms/xms.h"

namespace {

constexpr int kReturned = -1000;
// The window and the row below it, with a margin: columns 20..57, rows 9..19.
constexpr int16_t kLeft = 150, kTop = 80, kRight = 470, kBottom = 215;

std::vector<uint8_t> kitBuffer(imgconv::kKitWorkBufferSize);
std::vector<uint8_t> windowPool(imgconv::kWindowPoolSize);
// The form screen's settings for every run of this process.
imgconv::Settings settings;

// Once per process: the form screen as the program sets it up, headless.
void SetUpMachine() {
  setenv("PC_SCREEN", "headless", 1);
  setenv("PC_XMS_KB", "1024", 1);
  pc::xms::Reset();
  pc::gx::Reset();
  pc::gx::SetWorkBuffer(kitBuffer.data(), uint32_t(kitBuffer.size()));
  pc::gx::Initialise();
  settings.pointingDevice = imgconv::kPointingMouse;
  settings.pointerRange = 1000;
  settings.windowPool = windowPool.data();
  imgconv::SetUpScreen(settings, 1);
}

// Three bytes an event.
std::string ScriptOf(const uint8_t* data, size_t size) {
  static const char* const kKeys[] = {"Enter", "Esc",  "Backspace", "Insert",
                                      "Up",    "Left", "F1",        "Tab"};
  static const char* const kButtons[] = {"left", "right", "middle", "both"};
  std::string script;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const uint8_t what = data[i], a = data[i + 1], b = data[i + 2];
    // Most positions fall on the form, so fields and bars are hit often.
    const int x = what & 0x80 ? a * 639 / 255 : kLeft + a * (kRight - kLeft) / 255;
    const int y = what & 0x80 ? b * 479 / 255 : kTop + b * (kBottom - kTop) / 255;
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
    switch (what & 7) {
      case 0:
        script += "type " + std::string(1, char(' ' + a % 95)) + "\n";
        break;
      case 1:
        script += std::string("key ") + kKeys[a % 8] + "\n";
        break;
      case 2:
        script += "move" + at;
        break;
      case 3:
      case 4:
        script += std::string("click ") + kButtons[(what >> 3) & 3] + at;
        break;
      case 5:
        script += std::string("press ") + kButtons[(what >> 3) & 3] + "\n";
        break;
      case 6:
        script += std::string("release ") + kButtons[(what >> 3) & 3] + "\n";
        break;
      default:
        script += "after " + std::to_string(a % 4) + " polls\n";
        break;
    }
  }
  return script;
}

imgconv::FormRecord FormOfEveryKind(bool picker) {
  using namespace imgconv;
  FormRecord form;
  form.title = "FUZZ FORM";
  const struct {
    FieldKind kind;
    const char* label;
    const char* value;
    uint8_t endsForm;
  } fields[] = {
      {kToggleField, "One", "\xFB", 0},  {kToggleField, "Two", " ", 0},
      {kTextField, "Name", "SCAN", 0},   {kNumberField, "Small", "3", 0},
      {kNumberField, "Wide", "1000", 0}, {kChoiceField, "Choice", "Yes", 1},
      {kToggleField, "Ends", " ", 1},
  };
  for (int i = 0; i < 7; ++i) {
    form.kind[i] = fields[i].kind;
    form.label[i] = fields[i].label;
    // A picker form ends as soon as a value is not blank.
    form.value[i] = picker ? " " : fields[i].value;
    form.endsForm[i] = fields[i].endsForm;
    form.labelColumn[i] = 22;
    form.row[i] = uint8_t(12 + i);
  }
  form.minValue[3] = 1;
  form.maxValue[3] = 600;
  form.minValue[4] = -32768;
  form.maxValue[4] = 32767;
  form.groupFirst = 1;
  form.groupLast = 2;
  form.fieldCount = 7;
  return form;
}

std::vector<uint32_t> Beneath() {
  std::vector<uint32_t> pixels;
  for (int16_t y = kTop; y <= kBottom; ++y) {
    for (int16_t x = kLeft; x <= kRight; ++x) {
      uint32_t value = 0;
      pc::gx::GetPixel(x, y, value);
      pixels.push_back(value);
    }
  }
  return pixels;
}

// A cross-hatch of two colours no form draws in.
void PaintBeneath() {
  pc::gx::SetWriteMode(pc::gx::kReplace);
  pc::gx::SetBackgroundColour(3);
  pc::gx::SetFillStyle(pc::gx::kCrossHatchFill, 5, false);
  pc::gx::DrawRectangle(kLeft, kTop, kRight, kBottom, pc::gx::kFill);
  pc::gx::SetBackgroundColour(0);
}

// What a run that ended inside a form left behind: its window open.
void CloseWhatWasLeftOpen() {
  pc::gx::FreeImage(settings.windowImage);
  pc::gx::StopMemoryManager();
  pc::gx::SetTextTransparent(true);
  PaintBeneath();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint32_t> before = [] {
    SetUpMachine();
    PaintBeneath();
    return Beneath();
  }();
  if (size < 1) return 0;
  pc::input::Reset();
  imgconv::SetUpMouse(settings);
  const bool picker = data[0] & 1;
  const int16_t buttons = int16_t((data[0] >> 1) & 3);
  std::string error;
  if (!pc::input::LoadScript(ScriptOf(data + 1, size - 1), error)) abort();  // always well formed

  imgconv::FormRecord form = FormOfEveryKind(picker);
  const int code = pc::dos::RunProgram([&] {
    // In picker mode 2 may as well be the number of the field picked.
    for (int shown = 0; shown < 50; ++shown) {
      const int16_t result = imgconv::RunForm(settings, 20, 10, 45, picker, form, buttons);
      if (picker || result != imgconv::kFormFieldUsed) break;
    }
    return kReturned;
  });
  if (code != kReturned && code != pc::input::kScriptExhaustedStatus) abort();
  if (code == kReturned && Beneath() != before) abort();
  if (code != kReturned) CloseWhatWasLeftOpen();
  return 0;
}
