#include "rnview/rnview.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "common/fixed_string.h"
#include "codec/six_rn.h"
#include "pc/dos/dos.h"
#include "pc/gx/gx.h"
#include "pc/gx/screen.h"
#include "pc/input/input.h"
#include "rnview/encoded_lines.h"
#include "rnview/plain_lines.h"

namespace rnview {

namespace {

constexpr uint32_t kKitWorkBufferSize = 8192;

std::unique_ptr<uint8_t[]> TakeBuffer(uint32_t size) {
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer) pc::dos::HeapErrorStop();
  return buffer;
}

void WaitForKey() {
  if (pc::input::ReadKey() == 0) pc::input::ReadKey();  // the second half of an extended key
}

// A refused set-up call: the message on the console and on the screen, a
// key, and the end (kExitKitHalt). When the kit cannot even draw, its own
// error goes to the console too, so the user sees why nothing is drawn.
[[noreturn]] void KitErrorStop(const std::string& label, int16_t status) {
  std::string message = label + std::to_string(status) + " Halting!";
  pc::dos::ConsoleWriteLine(message);
  if (int16_t drawn = pc::gx::DrawText(message); drawn != pc::gx::kOk) {
    std::string error = "Error " + std::to_string(drawn) + " has occurred in a gx procedure";
    pc::gx::DrawText(error);
    pc::dos::ConsoleWriteLine(error);
    WaitForKey();
  }
  WaitForKey();
  pc::dos::Terminate(kExitKitHalt);
}

void Check(const std::string& label, int16_t status) {
  if (status != pc::gx::kOk) KitErrorStop(label, status);
}

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// CLRORD 1..6: where red, green and blue go in the pixel's bytes 0, 1, 2.
constexpr char kHelp[] =
    "usage: rnview FILE [i]\n"
    "Shows a 6RN file (encoded or plain) on a 640x480 true-colour screen.\n"
    "  i      switch the screen to graphics first (so does no argument at all)\n"
    "CLRORD (1 to 6) picks the byte order of the screen pixel, USEVESA=YES the VESA driver.\n";

// Anything else leaves the kit's default, which is order 6.
void ApplyColourOrder() {
  std::optional<std::string> choice = pc::dos::GetEnv("CLRORD");
  if (!choice || choice->size() != 1 || (*choice)[0] < '1' || (*choice)[0] > '6') return;
  struct Shifts {
    uint8_t red, green, blue;
  };
  static constexpr Shifts kOrders[] = {
      {0, 8, 16},  // 1: red, green, blue
      {0, 16, 8},  // 2: red, blue, green
      {8, 0, 16},  // 3: green, red, blue
      {8, 16, 0},  // 4: blue, red, green
      {16, 0, 8},  // 5: green, blue, red
      {16, 8, 0},  // 6: blue, green, red
  };
  const Shifts& s = kOrders[(*choice)[0] - '1'];
  pc::gx::ColourOrder order{};
  order[pc::gx::kFirstShift24] = s.red;
  order[pc::gx::kSecondShift24] = s.green;
  order[pc::gx::kThirdShift24] = s.blue;
  pc::gx::SetColourOrder(order);
}

// Reads exactly `count` bytes; any shortfall is the run-time read error.
int ReadExactly(pc::dos::Handle file, uint8_t* buffer, uint32_t count) {
  uint32_t read = 0;
  if (int error = pc::dos::Read(file, buffer, count, read); error != pc::dos::kOk) return error;
  return read == count ? 0 : pc::dos::kDiskReadError;
}

void StopOnError(int error) {
  if (error != 0) pc::dos::IoErrorStop(error);
}

// Paints the screen's lines from `reader` (an encoded or a plain one); lines
// of the picture past the screen's last are never read.
template <typename LineReader>
void DrawLines(LineReader& reader, uint16_t height, uint8_t* line, const pc::gx::Image& lineImage) {
  std::fill(line, line + kLineBufferSize, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    if (y >= height) {
      std::fill(line, line + kLineBufferSize, 0);
    } else {
      StopOnError(reader.PaintLine(line));
    }
    pc::gx::ImageToScreen(lineImage, 0, int16_t(y), kScreenWidth - 1, int16_t(y));
  }
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A run with no window to show the picture in and no snapshot to write it
// to leaves no trace of it: said, so that nobody looks for one.
void SayWhenShownNowhere() {
  if (!pc::gx::screen::Shown() && !Set("PC_SNAPSHOT")) {
    std::fputs("rnview: no display and no PC_SNAPSHOT: the picture was shown nowhere\n", stderr);
  }
}

}  // namespace

int Main(const std::vector<std::string>& parameters) {
  // This run's wiring: the screen's hooks only. Once the kit starts the
  // screen, it pumps the window's events, takes the input script's
  // snapshots and the one at the end (PC_SNAPSHOT). No runner display
  // (rnview runs no other program), no ports, no console colours.
  pc::gx::WireScreenHooks();

  if (parameters.size() == 1 && parameters[0] == "--help") {
    pc::dos::ConsoleWrite(kHelp);
    return pc::dos::ConsoleDelivered("rnview") ? kExitShown : pc::dos::kLostOutputStatus;
  }
  const korv::FixedString<80> name{std::string_view(parameters.empty() ? "" : parameters[0])};
  if (!parameters.empty()) pc::dos::ProgramInputs({name.view()});
  std::unique_ptr<uint8_t[]> kitBuffer = TakeBuffer(kKitWorkBufferSize);
  Check("gxsetbuffer", pc::gx::SetWorkBuffer(kitBuffer.get(), kKitWorkBufferSize));
  if (Upper(pc::dos::GetEnv("USEVESA").value_or("")) == "YES") {
    pc::gx::SelectDriver(pc::gx::kVesaDriverRecord);
  }
  Check("gxinit", pc::gx::Initialise());
  pc::gx::SetDisplay(pc::gx::kVesa640x480x24);
  if (parameters.empty() || (parameters.size() >= 2 && parameters[1] == "i")) {
    pc::gx::SetGraphicsMode(1);
    pc::gx::SetPage(0);
  }
  if (parameters.empty()) return kExitShown;
  ApplyColourOrder();

  std::unique_ptr<uint8_t[]> fileBuffer = TakeBuffer(kFileBufferSize);
  std::unique_ptr<uint8_t[]> line = TakeBuffer(kLineBufferSize);
  pc::gx::Image lineImage;
  pc::gx::DescribeImage(lineImage, pc::gx::kVesa640x480x24, kScreenWidth, 1, line.get(),
                        kLineBufferSize);

  pc::dos::Handle file = 0;
  StopOnError(pc::dos::Open(name.view(), pc::dos::Access::kRead, file));
  uint32_t size = 0;
  StopOnError(pc::dos::FileSize(file, size));
  StopOnError(ReadExactly(file, fileBuffer.get(), korv::six_rn::kHeaderSize));
  int32_t bytesLeft = int32_t(size - korv::six_rn::kHeaderSize);

  const uint16_t height = korv::six_rn::HeaderHeight(fileBuffer.get());
  const uint16_t width = korv::six_rn::HeaderWidth(fileBuffer.get());
  auto read = [file](uint8_t* buffer, uint32_t count) { return ReadExactly(file, buffer, count); };
  // A plain file shows as the encoded file of the same pixels does.
  switch (korv::six_rn::HeaderLayout(fileBuffer.get())) {
    case korv::six_rn::kPlain: {
      PlainLineReader reader(fileBuffer.get(), bytesLeft, width, read);
      DrawLines(reader, height, line.get(), lineImage);
      break;
    }
    case korv::six_rn::kEncoded: {
      EncodedLineReader reader(fileBuffer.get(), bytesLeft, width, read);
      DrawLines(reader, height, line.get(), lineImage);
      break;
    }
    default:
      pc::dos::ConsoleWrite("\a\a\a");
      break;
  }
  StopOnError(pc::dos::Close(file));
  SayWhenShownNowhere();
  return kExitShown;
}

}  // namespace rnview
