// How a converter talks to its user: the status line, its boxes and the
// keyboard. imgconv answers with its graphics screen; a command-line tool
// answers with the terminal. The converters hold no other way out.
#pragma once

#include <cstdint>
#include <string_view>

namespace imgconv {

class ConversionUi {
 public:
  enum class Box {
    kRefusal,     // the file is not converted; the user confirms and the batch goes on
    kInputError,  // bad data inside the file; imgconv waits for one more key after it
  };

  virtual ~ConversionUi() = default;
  // The status line: `text` at `column`, the line cleared first or not.
  virtual void ShowStatus(int16_t column, std::string_view text, bool clearFirst) = 0;
  virtual void ShowBox(Box kind, std::string_view title, std::string_view line1,
                       std::string_view line2) = 0;
  // When a key is waiting: reads it into `key` (it becomes the program's
  // last key) and returns true. Never waits.
  virtual bool PollKey(uint8_t& key) = 0;
  // How many of the coming polls are sure to find no key (a user that has
  // no keyboard, or a script whose next key is due later); 0, the
  // default, has every poll made through PollKey. A converter may then
  // make that many polls at once through CountQuietPolls, which accounts
  // for them as if each had been a PollKey that found nothing.
  virtual uint32_t QuietPolls() { return 0; }
  virtual void CountQuietPolls(uint32_t /*polls*/) {}
  // The output of a conversion the user stopped, already closed, is to go.
  virtual void DeleteStoppedOutput(std::string_view outputPath) = 0;
  // A decode that made every line found what imgconv passes over: bytes of
  // data in front of the first line, and runs of count 0 inside lines.
  virtual void NoteOddities(uint32_t /*unusedBytes*/, uint32_t /*emptyRuns*/) {}
};

// The program's error box: title "ERROR", subject + " " + what, then
// " - can't " + action.
void ShowErrorBox(ConversionUi& ui, std::string_view subject, std::string_view what,
                  std::string_view action);

}  // namespace imgconv
