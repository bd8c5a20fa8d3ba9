// What the verbs of 6rntool share around their own work: the input opened
// and the output begun (Prepare), the image store checked, the converters'
// failures named, and the end of a run (Finish, Delivered).
#pragma once

#include <memory>
#include <string>

#include "6rntool/input_files.h"
#include "6rntool/terminal_ui.h"
#include "base/expected.h"
#include "codec/six_rn_reader.h"
#include "common/pending_output.h"
#include "imgconv/conv/picture_stream.h"

namespace sixrntool {

// "cannot be written", with the host's cause: "disk full" for a full disk.
std::string WriteFailure(int cause);

// Opens the input and starts the output of a conversion, which is never
// the input by another name (a hard or symbolic link): that is refused
// before anything is created. Returns kSuccess or kRefused.
int Prepare(const std::string& input, InputKind kind, const std::string& output,
            Descriptor& inputFile, korv::PendingOutput& pending);

// The name the converters know a file by: its own, or for "-" which
// standard stream it is, so that input and output keep apart.
std::string ConverterName(const std::string& name, bool output);

// The memory-failure screen waits for a key and clears the terminal, which
// has no place in a tool run from scripts: the store is checked up front.
bool StoreAvailable();

// A converter's result as the run's: kSuccess, or kRefused with the file
// and the cause named on standard error. A picture read from another
// format (`stream`) names its own read failures.
int Converted(const std::string& input, const std::string& output, const korv::Status& converted,
              const imgconv::PictureStream* stream = nullptr);

// The end of a conversion: the progress line taken off, and the output
// kept unless the converter refused the file. Returns kSuccess or kRefused.
int Finish(TerminalUi& ui, korv::PendingOutput& pending, const std::string& output);

// What the decoder would take for a picture that is not there (an unknown
// layout: an empty TGA) or finds only after writing most of it (plain data
// too short, encoded data with fewer records than lines) is refused from
// the header and the file size, before any output is written. `reader`
// reads the input's descriptor, which must outlive it.
bool PlausibleSixRn(const std::string& path, const Descriptor& input,
                    std::unique_ptr<korv::codec::SixRnReader>& reader);

// What a decode passed over, said as a warning (nothing when empty).
void WarnOddities(const std::string& path, const std::string& oddities);

// What was printed on standard output reached it; otherwise the run fails
// with a message on standard error.
int Delivered(int status);

}  // namespace sixrntool
