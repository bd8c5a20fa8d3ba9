/*
 * Turns the font named on the command line into a KQ file holding one outline record per character
 * of a fixed set. Ttf2kqMain settles both names and refuses equal ones before Convert opens
 * anything. Convert then reads the font tables into the shared Conversion, which WriteKqFont and
 * ConvertCharacter use to look up glyphs and Report uses for its counts. Failures travel upward as
 * a Status or Expected, and Ttf2kqMain alone turns them into an exit.
 */
#include "ttf2kq/ttf2kq.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "base/expected.h"
#include "pc/dos/dos.h"
#include "ttf2kq/files.h"
#include "ttf2kq/glyph.h"
#include "ttf2kq/kq_file.h"
#include "ttf2kq/truetype_reader.h"

namespace ttf2kq {
namespace {

constexpr unsigned char kSpace = ' ';

constexpr std::string_view kUsageLine = "Usage: ttf2kq fontname[.ttf] [fontname[.fnt]] [-s]\n";
constexpr std::string_view kHelpDetails =
    "\n"
    "Converts the outlines of the 95 printable characters of a TrueType font into a\n"
    "KQ font file. Without an output name the font's name with .fnt is used; -s\n"
    "(any third word) keeps the run silent. The KQ file is written aside and\n"
    "replaces an older one only when it is complete.\n"
    "\n"
    "Exit status: 0 done, 1 usage, 2 input and output the same, 3 input not opened,\n"
    "4 output not created, 10-60 the font lacks a table or is incomplete, 99 no\n"
    "memory, 201/202 read/write error, 211/212 seek error.\n";

bool SameWithoutCase(std::string_view a, std::string_view b) {
  // The parameters are unsigned because std::tolower is undefined for negative values, which a
  // plain char above 127 can be.
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Two spellings of one existing file ("A.TTF" and ".\A.TTF"): deleting the
// output would then destroy the font before it is read.
bool NameTheSameFile(const std::string& input, const std::string& output) {
  std::string inputPath, outputPath;
  if (pc::dos::HostPath(input, inputPath) != pc::dos::kOk ||
      pc::dos::HostPath(output, outputPath) != pc::dos::kOk) {
    // A name without a host path counts as different, which leaves only the comparison of the
    // spellings.
    return false;
  }
  std::error_code error;
  // An output that does not exist yet gives false or sets the error. Both mean different files,
  // and the error_code form keeps this ordinary case from throwing.
  return std::filesystem::equivalent(inputPath, outputPath, error) && !error;
}

struct Conversion {
  FontTables font;
  int replacedGlyphs = 0;
};

// The outline of a glyph that has one; a composite glyph gets the space's
// outline and advance instead, and a blank record when the space cannot
// give one either.
korv::Expected<std::vector<uint8_t>> ConvertCharacter(Conversion& run, int characterIndex) {
  // Without the cast a negative char would index before the start of the map.
  uint16_t glyph = run.font.characterMap[static_cast<unsigned char>(kCharacterSet[characterIndex])];
  korv::Expected<std::span<const uint8_t>> data = GlyphData(run.font, glyph);
  if (!data) return data.GetError();
  GlyphOutline outline;
  int status = ConvertGlyph(*data, outline);
  if (status == kCompositeGlyph) {
    ++run.replacedGlyphs;
    // The glyph number itself is changed, not just the data, so that the record below also takes
    // its advance width from the space.
    glyph = run.font.characterMap[kSpace];
    data = GlyphData(run.font, glyph);
    if (!data) return data.GetError();
    status = ConvertGlyph(*data, outline);
    if (status == kCompositeGlyph) status = ConvertGlyph({}, outline);
  }
  if (status != kSuccess) return FixedError(status);
  return BuildOutlineRecord(static_cast<uint16_t>(kFirstCharacterNumber + characterIndex),
                            run.font.advanceWidths[glyph], outline);
}

korv::Status WriteKqFont(Conversion& run, const std::string& outputName) {
  std::vector<uint8_t> header = BuildHeader(outputName);
  if (korv::Status done = WriteOutput(header.data(), header.size()); !done) return done;
  std::vector<uint8_t> zeros(kHeaderZeroBytes, 0);
  if (korv::Status done = WriteOutput(zeros.data(), zeros.size()); !done) return done;

  uint32_t position = kFirstRecordOffset;
  for (int i = 0; i < kCharacterCount; ++i) {
    // Directory and records grow in different places, so each character needs two seeks: character
    // 2 has its entry two entry sizes past kDirectoryOffset, then its record goes to position. An
    // entry needs only the record's start, so it can be written before the record's size is known.
    if (korv::Status done = SeekOutput(kDirectoryOffset + kDirectoryEntrySize * i); !done) {
      return done;
    }
    auto entry = BuildDirectoryEntry(i, position);
    if (korv::Status done = WriteOutput(entry.data(), entry.size()); !done) return done;
    if (korv::Status done = SeekOutput(position); !done) return done;
    korv::Expected<std::vector<uint8_t>> record = ConvertCharacter(run, i);
    if (!record) return record.GetError();
    if (korv::Status done = WriteOutput(record->data(), record->size()); !done) return done;
    // Records lie end to end: after a first record of 120 bytes the second starts at
    // kFirstRecordOffset + 120.
    position += static_cast<uint32_t>(record->size());
  }

  // The end of the data is known only after the last record, so this field is filled in last.
  if (korv::Status done = SeekOutput(kEndOfDataOffset); !done) return done;
  PositionCode end = EncodePosition(position);
  // Low byte first: a page of 0x0102 is stored as 02 01.
  uint8_t code[4] = {uint8_t(end.page), uint8_t(end.page >> 8), uint8_t(end.word),
                     uint8_t(end.word >> 8)};
  return WriteOutput(code, sizeof code);
}

// The whole conversion, from opening the font to putting the KQ file in
// place; the first failure stops it.
korv::Status Convert(Conversion& run, const std::string& inputName, const std::string& outputName) {
  // The font is opened first, so a missing one ends the run before any output is created.
  if (korv::Status done = OpenInput(inputName); !done) return done;
  if (korv::Status done = CreateOutput(outputName); !done) return done;
  if (korv::Status done = ReadFontTables(run.font); !done) return done;
  if (korv::Status done = WriteKqFont(run, outputName); !done) return done;
  return CloseFiles();
}

void Report(const Conversion& run) {
  if (run.replacedGlyphs > 1) {
    Say("Warning: replaced " + std::to_string(run.replacedGlyphs) +
        " complex glyphs with blanks.\n");
  } else if (run.replacedGlyphs == 1) {
    Say("Warning: replaced 1 complex glyph with a blank.\n");
  }
  // Counts characters, not distinct glyphs; a character whose composite glyph was replaced still
  // counts as mapped.
  int mapped = static_cast<int>(std::ranges::count_if(kCharacterSet, [&](char c) {
    return run.font.characterMap[static_cast<unsigned char>(c)] != 0;
  }));
  Say(std::to_string(mapped) + " characters mapped\n");
}

// The first "." of the file name itself: dots in the folders before it
// ("..\FONTS\ARIAL", "fonts.d/arial") are not extensions.
std::size_t ExtensionDot(const std::string& path) {
  // In "..\FONTS\ARIAL" the search starts at index 9, the "A", and finds no dot.
  std::size_t nameStart = path.find_last_of("\\/:");
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  return path.find('.', nameStart);
}

}  // namespace

int Ttf2kqMain(const std::vector<std::string>& words) {
  // This run's wiring: none. No screen, ports, event pump, runner display
  // or console colours; the DOS layer only flushes its output at the end.
  BeginRun(words.size() == 3);  // the third word is not examined
  if (words.empty() || words.size() > 3) ErrorExit(kUsage, std::string(kUsageLine));
  if (words[0] == "--help") {
    pc::dos::ConsoleWrite(std::string(kUsageLine) + std::string(kHelpDetails));
    return pc::dos::ConsoleDelivered("ttf2kq") ? kSuccess : pc::dos::kLostOutputStatus;
  }
  std::string inputName = words[0];
  if (ExtensionDot(inputName) == std::string::npos) inputName += ".ttf";
  // The name is cut at its first dot, so "my.font.ttf" gives "my.fnt"; without a dot substr keeps
  // the whole word.
  std::string outputName =
      words.size() >= 2 ? words[1] : words[0].substr(0, ExtensionDot(words[0]));
  if (ExtensionDot(outputName) == std::string::npos) outputName += ".fnt";
  // A lone "font.fnt" ends here, since its default output is "font.fnt" too.
  if (SameWithoutCase(inputName, outputName) || NameTheSameFile(inputName, outputName)) {
    ErrorExit(kSameName, "Input and Output files must not be same name\n");
  }

  Conversion run;
  if (korv::Status done = Convert(run, inputName, outputName); !done) ErrorExit(done.GetError());
  Report(run);
  return kSuccess;
}

}  // namespace ttf2kq
