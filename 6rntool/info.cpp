// info: what each 6RN file holds, one line a file on standard output.
#include <cstdio>

#include "6rntool/codec_picture.h"
#include "6rntool/run.h"
#include "6rntool/verbs.h"
#include "codec/errors.h"
#include "codec/file_kind.h"
#include "codec/six_rn.h"

namespace sixrntool {
namespace {

using korv::codec::SixRnFacts;

// Builds the line as far as the facts go: without a complete header only the name and the fault
// are given, as in "a.6rn: malformed: ...".
std::string InfoLine(const std::string& name, const SixRnFacts& f) {
  std::string line = name + ": ";
  if (f.headerComplete) {
    line += "width " + std::to_string(f.width) + ", height " + std::to_string(f.height) + ", ";
    line += f.plain() ? "plain" : f.encoded() ? "encoded" : "layout " + std::to_string(f.layout);
    line += ", " + std::to_string(f.dataLength) + " data bytes";
    // Records are counted only when the data divides into whole ones; the claim about the line
    // widths also needs a file without a fault.
    if (f.encoded() && f.dataLength % korv::six_rn::kRecordSize == 0) {
      line += ", " + std::to_string(f.records) + " records";
      if (f.fault.empty()) line += ", every line adds up to " + std::to_string(f.width);
    }
    if (f.fault.empty() && !f.Oddities().empty()) line += ", " + f.Oddities();
    // Joins the fault to the header facts; without them the name's colon already leads to it.
    if (!f.fault.empty()) line += ", ";
  }
  if (!f.fault.empty()) line += "malformed: " + f.fault;
  return line;
}

}  // namespace

// A refused file does not stop the run: the others still get their turn, and a single refusal
// keeps the status at kRefused.
int Info(const Command& c) {
  int status = kSuccess;
  for (const std::string& name : c.files) {
    Descriptor file;
    if (!OpenInput(name, InputKind::kSixRn, file)) {
      status = kRefused;
      continue;
    }
    if (const std::string other = korv::codec::NotSixRnText(file.get()); !other.empty()) {
      std::printf("%s: %s\n", name.c_str(), other.c_str());
      status = kRefused;
      continue;
    }
    korv::Expected<std::unique_ptr<korv::codec::SixRnReader>> reader = OpenSixRn(file);
    // A failed open is carried over into `indexed`, so the one Complain below serves both
    // failures, and Index is called only on a reader that exists.
    const korv::Status indexed = reader ? (*reader)->Index() : korv::Status(reader.GetError());
    // A fault of the file is part of its line; what stops the reading is not.
    if (!reader || (!indexed && indexed.GetError().code != int(korv::codec::ErrorCode::kFormat))) {
      Complain(name, indexed.GetError().text);
      status = kRefused;
    } else {
      const SixRnFacts& facts = (*reader)->facts();
      std::printf("%s\n", InfoLine(name, facts).c_str());
      if (!facts.fault.empty()) status = kRefused;
    }
  }
  return Delivered(status);
}

}  // namespace sixrntool
