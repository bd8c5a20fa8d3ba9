/*
 * Finds the lowest and highest member numbers of a file series by searching a directory. A probe
 * by leading digit decides whether there is a series at all, and a walk over the wider pattern
 * then settles both ends.
 */
#include "imgconv/conv/series.h"

#include <string>

#include "imgconv/conv/decimal.h"
#include "pc/dos/dos.h"

namespace imgconv {
namespace {

// The number of a series member, or 0 when the name is not one.
int16_t MemberNumber(std::string_view fileName, size_t baseLength) {
  if (fileName.size() < baseLength) return 0;
  std::string_view rest = fileName.substr(baseLength);
  std::string_view part = rest.substr(0, rest.find('.'));
  const int16_t number = StrToInt(part);
  // Printing the number back rejects other spellings: "07" parses as 7 but prints as "7", so it
  // gives 0.
  return number > 0 && IntToStr(number) == part ? number : 0;
}

// The first member number among the files matching `pattern`, or 0.
int16_t FirstMember(const std::string& pattern, size_t baseLength) {
  pc::dos::Search search;
  for (int status = search.First(pattern, 0); status == pc::dos::kOk; status = search.Next()) {
    if (int16_t number = MemberNumber(search.Found().name, baseLength); number > 0) return number;
  }
  return 0;
}

}  // namespace

void FindSeries(std::string_view directory, std::string_view baseName, std::string_view extension,
                int16_t& first, int16_t& last) {
  const std::string stem = std::string(directory) + std::string(baseName);
  const std::string tail = "*." + std::string(extension);
  first = last = 0;
  for (int n = 1; n <= 8 && first == 0; ++n) {
    // The probe's find need not be the lowest: with members 3, 4 and 12, n = 1 matches 12, and the
    // walk below lowers first to 3.
    first = FirstMember(stem + IntToStr(n) + tail, baseName.size());
  }
  if (first == 0) return;
  last = first;
  pc::dos::Search search;
  for (int status = search.First(stem + tail, 0); status == pc::dos::kOk; status = search.Next()) {
    const int16_t number = MemberNumber(search.Found().name, baseName.size());
    if (number <= 0) continue;
    if (number < first) first = number;
    if (number > last) last = number;
  }
}

}  // namespace imgconv
