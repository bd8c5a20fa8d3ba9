#include "6rntool/terminal_ui.h"

#include <unistd.h>

#include <cstdio>

namespace sixrntool {
namespace {

constexpr std::string_view kClearToLineEnd = "\x1b[K";
constexpr std::string_view kRightArrow = "\xE2\x86\x92";  // the status line's 1Ah, in UTF-8

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

void Complain(std::string_view subject, std::string_view text) {
  std::string line = "6rntool: ";
  if (!subject.empty()) line += std::string(subject) + ": ";
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

TerminalUi::TerminalUi(std::string subject)
    : subject_(std::move(subject)), showStatus_(isatty(STDERR_FILENO) == 1) {}

void TerminalUi::ShowStatus(int16_t column, std::string_view text, bool clearFirst) {
  if (!showStatus_) return;
  if (clearFirst) statusLine_.clear();
  // Columns count from 1, as on the screen's status line.
  const size_t at = column > 1 ? size_t(column - 1) : 0;
  if (statusLine_.size() < at + text.size()) statusLine_.resize(at + text.size(), ' ');
  statusLine_.replace(at, text.size(), text);
  std::string shown = statusLine_;
  ReplaceAll(shown, "\x1A", kRightArrow);
  std::string out = "\r" + shown + std::string(kClearToLineEnd);
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
  statusShown_ = true;
}

void TerminalUi::EndStatus() {
  if (!statusShown_) return;
  std::string out = "\r" + std::string(kClearToLineEnd);
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
  statusShown_ = false;
}

// The box's own lines, without the padding that places them in the box.
void TerminalUi::ShowBox(Box, std::string_view title, std::string_view line1,
                         std::string_view line2) {
  EndStatus();
  refused_ = true;
  std::string text(Trimmed(line1));
  if (!Trimmed(line2).empty()) {
    if (!text.empty()) text += ' ';
    text += Trimmed(line2);
  }
  Complain(subject_, text.empty() ? Trimmed(title) : text);
}

// The output is written aside, or into a device: what was written goes
// with the output itself, which is never committed after a stop.
void TerminalUi::DeleteStoppedOutput(std::string_view) {}

}  // namespace sixrntool
