// The converters' user, seen from a terminal: the status line becomes a
// progress line on standard error (only when that is a terminal), a box
// becomes a one-line message on standard error, and no key is ever waiting.
#pragma once

#include <cstdint>
#include <string>

#include "imgconv/conv/conversion_ui.h"

namespace sixrntool {

// "6rntool: SUBJECT: TEXT" on standard error.
void Complain(std::string_view subject, std::string_view text);

class TerminalUi : public imgconv::ConversionUi {
 public:
  // `subject` names the input in messages.
  explicit TerminalUi(std::string subject);

  void ShowStatus(int16_t column, std::string_view text, bool clearFirst) override;
  void ShowBox(Box kind, std::string_view title, std::string_view line1,
               std::string_view line2) override;
  bool PollKey(uint8_t&) override { return false; }
  uint32_t QuietPolls() override { return UINT32_MAX; }  // no key is ever waiting
  void DeleteStoppedOutput(std::string_view) override;
  void NoteOddities(uint32_t unusedBytes, uint32_t emptyRuns) override {
    unusedBytes_ = unusedBytes;
    emptyRuns_ = emptyRuns;
  }

  // Takes the progress line off the terminal.
  void EndStatus();
  // True once a box was shown: the file was not converted.
  bool refused() const { return refused_; }
  // What the decode passed over: data in front of the first line, runs of
  // count 0.
  uint32_t unusedBytes() const { return unusedBytes_; }
  uint32_t emptyRuns() const { return emptyRuns_; }

 private:
  std::string subject_;
  bool showStatus_;
  std::string statusLine_;
  bool statusShown_ = false;
  bool refused_ = false;
  uint32_t unusedBytes_ = 0;
  uint32_t emptyRuns_ = 0;
};

}  // namespace sixrntool
