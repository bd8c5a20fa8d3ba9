// DOS services as the suite's programs use them, on top of Linux: DOS paths
// and drives, file handles with DOS error numbers, directory search, the
// environment, the text console, and the one way every program ends.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace pc::dos {

// DOS error numbers the layer reports (host errors are mapped onto these).
enum Error : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kInvalidDrive = 15,
  kSeekError = 25,  // a position before the start or beyond 4 GB
  kNoMoreFiles = 18,
  kDiskReadError = 100,  // run-time error numbers of the input/output stop
  kDiskWriteError = 101,
  kFileNotOpen = 103,
};

// ---- Paths ---------------------------------------------------------------
// A DOS path ("C:\IMAGES\PIC.TGA", "pic.tga", "..\x") becomes a host path:
// '\' turns into '/', a drive letter is mapped through PC_DRIVES
// ("C=/srv/dos;D=/mnt/disk"), and each component that does not exist under
// its exact name is looked up without regard to case. Returns kOk, or
// kInvalidDrive for an unmapped drive letter. A missing file is not an
// error here: its name is kept as given, so it can be created.
//
// ".." is taken by name, as DOS takes it: at a drive's root (and at the host
// root for a rooted path off every drive) it stays at the root, so no path
// climbs out of a mapped drive's folder. A relative path that climbs while
// the working directory lies on a drive comes back absolute. A symbolic link
// inside a drive's folder is followed wherever it leads: whoever can place a
// link there chooses what the drive shows, as with a folder mounted into it.
// Malformed PC_DRIVES entries, and a second mapping of a letter, are named
// on standard error and left out.
int HostPath(std::string_view dosPath, std::string& hostPath);

// The current directory in DOS form ("C:\WORK" when the working directory
// lies under a mapped drive, otherwise the host path with '\' separators).
std::string CurrentDirectory();

// ---- Files ---------------------------------------------------------------
using Handle = int;
enum class Access { kRead, kWrite, kReadWrite };
enum class SeekFrom { kStart, kCurrent, kEnd };

int Open(std::string_view dosPath, Access access, Handle& handle);
int Create(std::string_view dosPath, Handle& handle);  // truncates an existing file
int Read(Handle handle, void* buffer, uint32_t count, uint32_t& bytesRead);
int Write(Handle handle, const void* buffer, uint32_t count, uint32_t& bytesWritten);
int Seek(Handle handle, int32_t offset, SeekFrom from, uint32_t& position);
int FileSize(Handle handle, uint32_t& size);
int Close(Handle handle);
// DOS function 4400h's device bit: a device is anything but a regular file
// (a character device, a pipe, a terminal).
int IsDevice(Handle handle, bool& device);
int Delete(std::string_view dosPath);  // kAccessDenied for a folder, device or FIFO

// ---- Host files under a name --------------------------------------------------
// A tool that takes host paths exactly as given opens its files itself and
// lends their descriptors to the DOS services under names of its own: while
// the loan lasts, Open and Create of exactly that name work on a duplicate
// of the descriptor, from its start (Create empties a regular file), and no
// path is looked up. A pipe opened write-only is thus written through that
// one descriptor, and a file is the one the tool examined. Delete refuses
// the name, as DOS refuses to delete a device. The descriptor stays the
// lender's to close; while it is lent the lender does not move its offset
// (pread and pwrite leave it alone), which the handles keep track of.
class HostFileLoan {
 public:
  HostFileLoan(std::string name, int fd);
  ~HostFileLoan();
  HostFileLoan(const HostFileLoan&) = delete;
  HostFileLoan& operator=(const HostFileLoan&) = delete;

 private:
  std::string name_;
};
// True while a descriptor is lent under `dosPath`: the file is the lender's
// to keep or give up, whatever becomes of a program's use of it.
bool IsLent(std::string_view dosPath);

// ---- Text files ------------------------------------------------------------
// A file read line by line, as the run time's text files are: a line ends
// at LF (a CR before it is dropped), Ctrl-Z ends the file, and a line longer
// than the string it is read into is cut, the rest passed over. At most
// kTextFileLimit bytes are read in all, so a device or an endless file ends
// like a file.
inline constexpr uint32_t kTextFileLimit = 1 << 20;
class TextFile {
 public:
  TextFile() = default;
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  int Open(std::string_view dosPath);  // DOS error number
  // False at the end of the file; `line` then is empty.
  bool ReadLine(std::string& line, size_t longest = 255);
  int Close();

 private:
  int Fill();
  Handle handle_ = -1;
  char buffer_[512];
  uint32_t length_ = 0;
  uint32_t at_ = 0;
  uint32_t total_ = 0;
  bool ended_ = false;
};

// ---- Current directory -----------------------------------------------------
// DOS function 3Bh: kOk, kPathNotFound, or kInvalidDrive.
int ChangeDirectory(std::string_view dosPath);

// ---- Directory search ----------------------------------------------------
enum Attribute : uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,  // dot-files, or files the machine marks hidden
  kSystem = 0x04,
  kVolume = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
};

struct FoundFile {
  std::string name;  // as stored on the disk
  uint8_t attributes = 0;
  uint32_t size = 0;
};

// DOS wildcard search ("C:\IMG\PIC*.TGA", "*.*"): ordinary files always
// match; hidden, system and directory entries only when their bit is in
// `attributes`. FindFirst returns kOk, kFileNotFound / kNoMoreFiles, or a
// path error; FindNext returns kNoMoreFiles at the end.
struct FindState;
class Search {
 public:
  Search();
  ~Search();
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  int First(std::string_view pattern, uint8_t attributes);
  int Next();
  const FoundFile& Found() const;

 private:
  FindState* state_;
};

// DOS wildcard match of one 8.3 name, without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ---- Environment ---------------------------------------------------------
std::optional<std::string> GetEnv(std::string_view name);

// ---- Text console ----------------------------------------------------------
// Output is code page 437 bytes; on a UTF-8 terminal they are written as
// their Unicode equivalents, elsewhere (a file, a pipe) as UTF-8 too.
void ConsoleWrite(std::string_view cp437);
void ConsoleWriteLine(std::string_view cp437 = {});
void ConsoleClear();
void ConsoleSetCursor(int row, int column);  // 0-based, as the BIOS counts
// Text and background colour of what is written next, in the PC's 16
// colours (7 on 0 is light grey on black); shown on a terminal only.
void ConsoleSetColours(int text, int background);
// The console's hook for this program: once wired, the first colours sent
// to a terminal also have the program's end send the terminal its own
// colours back. Without it no end hook is installed.
void WireConsoleColourReset();
// Standard output flushed and checked: false, with "PROGRAM: standard
// output: cannot be written: CAUSE" on standard error, when something
// written there was lost (a full disk, a reader gone, a standard output
// that was closed when the program started). A program whose
// whole answer is on standard output (--help) then ends with
// kLostOutputStatus.
bool ConsoleDelivered(std::string_view program);
inline constexpr int kLostOutputStatus = 1;

// Text-mode keyboard of the terminal (the suite reaches it through pc/input).
bool TerminalKeyWaiting();
// A key waiting now or arriving within `milliseconds` (tells a lone Esc from
// the start of an arrow key's escape sequence).
bool TerminalKeyWithin(int milliseconds);
// True once standard input has ended (a file or pipe read to its end).
bool TerminalInputEnded();
int TerminalReadKey();  // 0..255, or -1 at the end of standard input

// Ctrl-Break (Ctrl-C on the terminal) ends the program while the check is
// on (the default); switched off, Ctrl-C reaches the program as key 3 and
// Ctrl-\ is left to end a program that no longer listens.
void SetCtrlBreakCheck(bool on);
bool CtrlBreakCheck();
// Ctrl-C or Ctrl-Break from a window: while the check is on, "^C" and the
// end of the program with kCtrlBreakStatus; false (nothing done) when off.
inline constexpr int kCtrlBreakStatus = 255;
bool CtrlBreakPressed();

// ---- The program's inputs ---------------------------------------------------
// Exit status when PC_SNAPSHOT, PC_TRACE or PC_INPUT names one of the
// program's inputs, or the snapshot and the trace name one file.
inline constexpr int kOwnInputStatus = 87;

// A program names the files it reads (DOS paths, as its command line gives
// them) at its start, before anything is written:
//   pc::dos::ProgramInputs({fileName});
// When PC_SNAPSHOT, PC_TRACE or PC_INPUT is one of those files (the same
// file by any name), or the snapshot or the trace is the input script, the
// program stops with a message and kOwnInputStatus. A file that does not
// exist is no one's input.
void ProgramInputs(std::initializer_list<std::string_view> dosPaths);
// True when `hostPath` is the same file as a named input or the input
// script: the stand-in PC's writers refuse such a path.
bool IsProgramInput(const std::string& hostPath);
// Forgets the named inputs (RunProgram does so for the next program).
void ForgetProgramInputs();

// ---- Starting a program -----------------------------------------------------
// A standard stream that was closed when the program started (`>&-`) is
// opened on /dev/null, read-only, so that no file the program opens gets
// descriptor 0, 1 or 2 and takes in what is written there. Writing there
// still fails as on the closed stream ("Bad file descriptor"): messages
// beside a program's work go nowhere, and ConsoleDelivered reports an
// answer that was lost. RunProgram does it first; a program that does not
// start through it calls it before anything else. When /dev/null cannot be
// opened, the program ends at once, silently, with kNoStandardStreams.
inline constexpr int kNoStandardStreams = 125;
void OpenStandardStreams();
// True when standard stream `stream` (0, 1 or 2) was closed when the
// program started: an answer meant for it (an output named "-") is a
// failure, "standard output: cannot be written: Bad file descriptor".
bool StartedClosed(int stream);

// ---- Ending a program ------------------------------------------------------
// Every stop of a program goes through Terminate: output is flushed, the
// hooks run (the snapshot is written, the terminal put back) and the program
// leaves with `code`. Inside RunProgram it unwinds to RunProgram, which
// returns the code, so tests observe it without a process exit.
[[noreturn]] void Terminate(int code);
void AtTerminate(std::function<void(int code)> hook);

// Exit status of a run that would have ended with 0 but whose snapshot or
// trace could not be written.
inline constexpr int kOutputFailedStatus = 88;
// Called (by the writer, with its message printed) when an output of the
// stand-in PC could not be written: a run that would end with 0 then ends
// with kOutputFailedStatus; another status is kept, it says more.
void OutputFailed();
int RunProgram(const std::function<int()>& body);
// The program is about to be replaced by the next one (a chain): the hooks
// run as they do for Terminate(0), so the snapshot is written and the
// terminal put back before the process is handed over. When the snapshot or
// the trace could not be written, the program ends there instead, with
// kOutputFailedStatus.
void BeforeLoadOver();

// The run-time input/output error stop: reports the DOS error number and a
// code address ("Runtime error 100 at 0000:1A2B.") and terminates with the
// error number as the exit code.
[[noreturn]] void IoErrorStop(int dosError);

// The run-time heap error stop (no memory for a buffer): exit code 203.
[[noreturn]] void HeapErrorStop();

}  // namespace pc::dos
