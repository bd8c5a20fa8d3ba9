// The conversion form driven by random users: every byte picks a key, a
// move or a click (most of them on the form's rows), and the form runs
// until the script is used up. Nothing may crash, and the run must end:
// by returning (OK or Cancel, then the batch) or by the used-up script.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/program_runner.h"
#include "fuzz/conversion_fuzz.h"
#include "imgconv/program/convert_form.h"
#include "imgconv/program/screen_ui.h"
#include "imgconv/shell/runner_notices.h"
#include "imgconv/shell/screen_setup.h"
#include "imgconv/shell/settings.h"
#include "pc/dos/dos.h"
#include "pc/gx/gx.h"
#include "pc/input/input.h"

namespace {

constexpr int kReturned = -1000;

std::string ScriptOf(const uint8_t* data, size_t size) {
  static const char* const kKeys[] = {"Enter", "Esc", "Backspace", "Insert", "Tab", "Up"};
  std::string script;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t op = data[i] % 8;
    const uint8_t arg = i + 1 < size ? data[i + 1] : 0;
    const std::string x = std::to_string(160 + (arg * 297) / 255);
    switch (op) {
      case 0:
      case 1:
        script += "key " + std::string(kKeys[arg % 6]) + "\n";
        break;
      case 2:
        script += "type " + std::string(1, char(' ' + arg % 91)) + "\n";
        break;
      case 3:
      case 4:  // a row of the form: title to the bottom bar of the larger layout
        script += "click left " + x + " " + std::to_string(95 + 10 * (arg % 12)) + "\n";
        break;
      case 5:
        script += "move " + std::to_string(arg * 639 / 255) + " " +
                  std::to_string((data[i] / 8) * 479 / 31) + "\n";
        break;
      case 6:
        script += std::string(arg % 2 ? "click right " : "click middle ") + x + " " +
                  std::to_string(95 + 10 * (arg % 12)) + "\n";
        break;
      case 7:
        script += "type " + std::to_string(arg) + "\n";
        break;
    }
    if (op != 0 && op != 1) ++i;  // the argument byte is used
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    setenv("PC_SCREEN", "headless", 1);
    const std::string dir = conversion_fuzz::WorkFolder("convert_form_fuzz");
    // One picture of a series, so OK has something to convert.
    const uint8_t tga[18 + 12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    conversion_fuzz::WriteInput(dir + "/A1.TGA", tga, sizeof tga);
    return dir;
  }();
  static std::vector<uint8_t> kitBuffer(4096), pool(32768);
  pc::gx::Reset();
  pc::input::Reset();
  std::string error;
  if (!pc::input::LoadScript(ScriptOf(data, size), error)) __builtin_trap();
  pc::gx::SetWorkBuffer(kitBuffer.data(), uint32_t(kitBuffer.size()));
  pc::gx::Initialise();
  imgconv::Settings settings;
  settings.pointingDevice = imgconv::kPointingMouse;
  settings.pointerRange = 1000;
  settings.windowPool = pool.data();
  settings.imagePath = folder + "\\";
  settings.commandInterpreterPath = "command.com";
  imgconv::ScreenRunnerDisplay runnerDisplay(settings);
  const korv::RunnerDisplayInUse runnerDisplayInUse(runnerDisplay);
  imgconv::SetUpScreen(settings, 1);
  imgconv::ScreenConversionUi ui(settings);
  const int code = pc::dos::RunProgram([&] {
    imgconv::ConvertForm(settings, ui, size % 2 == 1, folder, folder);
    return kReturned;
  });
  if (code != kReturned && code != pc::input::kScriptExhaustedStatus) __builtin_trap();
  return 0;
}
