// plyxa-sim: makes, lists, dumps, renders and resets the simulated boards of
// the machine named by PC_MACHINE, or without it of the default machines of
// both families.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "png/png_writer.h"
#include "pc/boards/board_file.h"
#include "pc/boards/eeprom.h"
#include "pc/boards/machine.h"
#include "pc/boards/plyxa.h"
#include "pc/dos/dos.h"

namespace {

using pc::boards::BoardConfig;
using pc::boards::Machine;

// Exit status for a request that was understood but could not be carried out. The int functions
// below return 0 to go on; anything else is an exit status whose message is already printed, so
// callers pass it up unchanged.
constexpr int kFailure = 1;
// Exit status for a command line that makes no sense; Usage gives it after printing the problem
// and the usage text.
constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: plyxa-sim add plyxa-plus [--io 0x220] [--memory 0xA000]\n"
    "                     [--eeprom FILE | --memory-config 0xFFFF | --no-signature]\n"
    "       plyxa-sim add plyxa [--io 0x220] [--memory 0xA000] [--depth 32] [--m8]\n"
    "       plyxa-sim list | remove --io N | reset [--io N] | dump [--io N]\n"
    "       plyxa-sim frame FILE [--io N] | render FILE.png [--io N]\n"
    "Boards live in the machine file PC_MACHINE names, else in the default machines\n"
    "($XDG_STATE_HOME/korv/plyxa-plus.machine and plyxa.machine).\n";

int Usage(const std::string& problem) {
  std::fprintf(stderr, "plyxa-sim: %s\n%s", problem.c_str(), kUsage);
  return kUsageError;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "plyxa-sim: %s\n", message.c_str());
  return kFailure;
}

int Fail(const korv::Error& error) {
  return Fail(error.text);
}

// Reads decimal, or hexadecimal after 0x or 0X, and leaves `value` alone when it returns false.
// "0x220" skips two characters and gives 544; "010" is plain decimal 10, not octal. A bare "0x" is
// too short to count as a prefix, so it is read as decimal, stops at the x and is refused.
bool ParseWord(const std::string& text, uint16_t& value) {
  int base = 10;
  size_t skip = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) base = 16, skip = 2;
  unsigned long parsed = 0;
  auto [rest, failure] =
      std::from_chars(text.data() + skip, text.data() + text.size(), parsed, base);
  // The number must use up the whole text, so "32k" fails, and it must fit 16 bits, so "65536"
  // fails although it parses. from_chars takes no sign for an unsigned type, which refuses "-1" as
  // well.
  if (failure != std::errc() || rest != text.data() + text.size() || skip == text.size() ||
      parsed > 0xFFFF) {
    return false;
  }
  value = uint16_t(parsed);
  return true;
}

// The buffer holds the longest result, 0x, eight digits and the terminator. 544 gives 0x220.
std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// The options after the command word.
struct Options {
  // An empty optional means the option was not given, which differs from a given 0: Add fills in
  // defaults by it, and Run refuses options that do not belong to the command.
  std::optional<uint16_t> io;
  std::optional<uint16_t> memory;
  std::optional<uint16_t> depth;
  std::optional<uint16_t> memoryConfig;
  std::optional<std::string> eeprom;
  bool m8 = false;
  bool noSignature = false;
  std::vector<std::string> words;  // what is not an option
};

// Reads `args` from index `from`: 2 for add, whose family comes first, and 1 for the other
// commands. An option given twice keeps its last value.
int ParseOptions(const std::vector<std::string>& args, size_t from, Options& options) {
  for (size_t i = from; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the argument after the current one. It captures `i` by reference and moves it on only
    // on success, so the loop does not meet the value again as a word.
    auto number = [&](std::optional<uint16_t>& into) {
      uint16_t value;
      if (i + 1 >= args.size() || !ParseWord(args[i + 1], value)) return false;
      into = value;
      ++i;
      return true;
    };
    if (arg == "--io" || arg == "--memory" || arg == "--depth" || arg == "--memory-config") {
      auto& into = arg == "--io"       ? options.io
                   : arg == "--memory" ? options.memory
                   : arg == "--depth"  ? options.depth
                                       : options.memoryConfig;
      if (!number(into)) return Usage(arg + " takes a number of 0 to 0xFFFF");
    } else if (arg == "--eeprom") {
      if (i + 1 >= args.size()) return Usage("--eeprom takes a file");
      // The next argument is taken as it stands, even when it begins with a dash.
      options.eeprom = args[++i];
    } else if (arg == "--m8") {
      options.m8 = true;
    } else if (arg == "--no-signature") {
      options.noSignature = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else {
      // A lone "-" lands here too, because the test for options wants more than one character;
      // frame and render need it as the name of standard output.
      options.words.push_back(arg);
    }
  }
  return 0;
}

// The machines a command works on.
int MachinePaths(const std::string& addFamily, std::vector<std::string>& paths, bool& named) {
  const char* machine = std::getenv("PC_MACHINE");
  // An empty PC_MACHINE counts as not set, so the default machines are used.
  named = machine != nullptr && machine[0] != '\0';
  if (named) {
    paths = {machine};
    return 0;
  }
  std::vector<std::string> families = {"plyxa-plus", "plyxa"};
  // For add one family is left, so `paths` has exactly one entry in either case and Add may take
  // paths[0]. The other commands pass an empty family and get both, plyxa-plus first.
  if (!addFamily.empty()) families = {addFamily};
  for (const std::string& family : families) {
    korv::Expected<std::string> path = pc::boards::DefaultMachinePath(family);
    if (!path) return Fail(path.GetError());
    paths.push_back(*path);
  }
  return 0;
}

// `keepDamaged`: boards whose files are missing or damaged are opened as
// such, for remove and reset to mend; every other command refuses them.
// A default machine file not there yet is made with the family's default
// board, unless `notMade` is given (list): it is named there instead.
int OpenMachines(std::vector<std::unique_ptr<Machine>>& machines, bool keepDamaged,
                 std::vector<std::string>* notMade = nullptr) {
  std::vector<std::string> paths;
  bool named = false;
  if (int status = MachinePaths("", paths, named); status != 0) return status;
  for (const std::string& path : paths) {
    // The family is told from the path alone: whatever lacks plyxa-plus.machine counts as plyxa, a
    // path from PC_MACHINE included.
    std::string family =
        path.find("plyxa-plus.machine") != std::string::npos ? "plyxa-plus" : "plyxa";
    // Only a file that is not there is put on the list; with another error, such as a directory
    // that may not be searched, the path goes on to Machine::Open. errno is read last because it
    // means something only after access has failed.
    if (!named && notMade != nullptr && access(path.c_str(), F_OK) != 0 && errno == ENOENT) {
      notMade->push_back(path);
      continue;
    }
    // A machine named by PC_MACHINE has to exist already, so a mistyped path is refused instead of
    // quietly becoming a new machine.
    auto missing = named ? Machine::Missing::kRefuse : Machine::Missing::kCreateDefault;
    korv::Expected<std::unique_ptr<Machine>> machine =
        Machine::Open(path, missing, family, pc::boards::kDefaultLockWaitMs, keepDamaged);
    if (!machine) return Fail(machine.GetError());
    machines.push_back(std::move(*machine));
  }
  return 0;
}

int ReadEepromImage(const std::string& path, std::vector<uint8_t>& image) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the check for a regular
  // file then turns the FIFO away.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(path + ": cannot read the EEPROM image (" + std::strerror(errno) + ")");
  struct stat info;
  // The check is made on the open descriptor, not on the path, so the file examined is the one
  // read even if the name is replaced in between.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Fail(path + ": not a regular file; an EEPROM image is a file of 1 to 256 bytes");
  }
  // One byte more than an image holds tells a long file from a full one.
  image.assign(size_t(pc::boards::kEepromBytes) + 1, 0);
  ssize_t got = pread(fd, image.data(), image.size(), 0);
  // Saved at once, since close may change errno before the message is built.
  int readError = errno;
  close(fd);
  if (got < 0)
    return Fail(path + ": cannot read the EEPROM image (" + std::strerror(readError) + ")");
  // Cut to what was really read: an empty file leaves an empty image and a long one leaves
  // kEepromBytes + 1 bytes, and both are refused next. A shorter image is kept at its own length,
  // without padding.
  image.resize(size_t(got));
  if (image.empty() || image.size() > size_t(pc::boards::kEepromBytes)) {
    // The size comes from fstat because the read stops one byte past the limit: a file of 1000
    // bytes would otherwise be reported as 257.
    return Fail(path + ": an EEPROM image has 1 to 256 bytes (this one has " +
                std::to_string(info.st_size) + ")");
  }
  return 0;
}

// Checks the whole command line and reads the EEPROM image before it opens the machine, so a
// mistake there neither creates nor changes a machine file.
int Add(const std::vector<std::string>& args) {
  Options options;
  if (int status = ParseOptions(args, 2, options); status != 0) return status;
  // The family has to follow add directly. In `add --io 0x220 plyxa` the parsing starts at 0x220,
  // which leaves two words and ends here. With add alone the parsing loop does not run, and the
  // size test keeps args[1] from being read.
  if (args.size() < 2 || options.words.size() != 0) return Usage("add takes plyxa-plus or plyxa");
  BoardConfig config;
  config.kind = args[1];
  config.io = options.io.value_or(0x220);
  config.segment = options.memory.value_or(0xA000);
  if (config.kind == "plyxa-plus") {
    if (options.depth || options.m8) return Usage("--depth and --m8 belong to plyxa boards");
    // Each option given counts as 1, so a sum of 2 or 3 means they contradict each other. None at
    // all is fine and gives the factory image.
    int choices = bool(options.eeprom) + bool(options.memoryConfig) + options.noSignature;
    if (choices > 1) return Usage("give one of --eeprom, --memory-config and --no-signature");
    if (options.eeprom) {
      if (int status = ReadEepromImage(*options.eeprom, config.eeprom); status != 0) return status;
    } else {
      auto image = pc::boards::FactoryEeprom(
          options.memoryConfig.value_or(pc::boards::kFactoryMemoryConfig), !options.noSignature);
      config.eeprom.assign(image.begin(), image.end());
    }
  } else if (config.kind == "plyxa") {
    if (options.eeprom || options.memoryConfig || options.noSignature) {
      return Usage("--eeprom, --memory-config and --no-signature belong to plyxa-plus boards");
    }
    config.depth = options.depth.value_or(32);
    config.m8 = options.m8;
    if (config.depth != 8 && config.depth != 16 && config.depth != 24 && config.depth != 32) {
      return Usage("--depth is 8, 16, 24 or 32");
    }
    // The depth was set to 32 when none was given, so --m8 alone is refused too; it needs an
    // explicit --depth 8.
    if (config.m8 && config.depth != 8) return Usage("--m8 needs --depth 8");
  } else {
    return Usage("add takes plyxa-plus or plyxa");
  }
  std::vector<std::string> paths;
  bool named = false;
  if (int status = MachinePaths(config.kind, paths, named); status != 0) return status;
  // Unlike OpenMachines, this asks for kCreateEmpty whether or not PC_MACHINE names the file, so
  // add is the command that can start a named machine.
  korv::Expected<std::unique_ptr<Machine>> machine =
      Machine::Open(paths[0], Machine::Missing::kCreateEmpty, config.kind);
  if (!machine) return Fail(machine.GetError());
  if (korv::Status added = (*machine)->Add(config); !added) return Fail(added.GetError());
  std::printf("added %s at I/O %s, memory %s to %s\n", config.kind.c_str(), Hex(config.io).c_str(),
              Hex(config.segment).c_str(), (*machine)->Path().c_str());
  return 0;
}

// Machines without a file come first, whatever their place in the search order: with only
// plyxa-plus made, the plyxa path is printed before it.
int List(std::vector<std::unique_ptr<Machine>>& machines, const std::vector<std::string>& notMade) {
  for (const std::string& path : notMade) std::printf("%s\n  no machine file yet\n", path.c_str());
  for (auto& machine : machines) {
    std::printf("%s\n", machine->Path().c_str());
    if (machine->BoardCount() == 0) std::printf("  no boards\n");
    for (size_t i = 0; i < machine->BoardCount(); ++i) {
      const BoardConfig& config = machine->ConfigAt(i);
      std::printf("  %-10s  io %-6s  memory %-6s", config.kind.c_str(), Hex(config.io).c_str(),
                  Hex(config.segment).c_str());
      if (config.kind == "plyxa")
        std::printf("  depth %d%s", config.depth, config.m8 ? "  m8" : "");
      std::printf("\n");
    }
  }
  return 0;
}

// Without --io every board matches, so a command then works on all boards of all opened machines.
bool Selected(const Options& options, const BoardConfig& config) {
  return !options.io || *options.io == config.io;
}

// Reads options.io without a check: call it only when --io was given.
int NoBoardAt(const Options& options) {
  return Fail("no board at I/O " + Hex(*options.io));
}

// Gathers the text first and prints it at the end, so an address without a board leaves standard
// output empty instead of holding half a document.
int Dump(std::vector<std::unique_ptr<Machine>>& machines, const Options& options) {
  std::string json = "{\"boards\": [";
  int found = 0;
  for (auto& machine : machines) {
    for (size_t i = 0; i < machine->BoardCount(); ++i) {
      if (!Selected(options, machine->ConfigAt(i))) continue;
      // The separator goes before each board: a newline for the first, a comma and newline for
      // later ones. `found` runs across machines, so both machines share one valid array, and no
      // boards give an empty one.
      json += found++ ? ",\n" : "\n";
      json += machine->BoardAt(i).DumpJson();
    }
  }
  if (options.io && found == 0) return NoBoardAt(options);
  std::printf("%s\n]}\n", json.c_str());
  return 0;
}

std::string Describe(const BoardConfig& config) {
  return config.kind + " at I/O " + Hex(config.io);
}

// Healthy boards are reset first and damaged ones made anew after that. A failure stops the run,
// but the boards already printed stay reset.
int Reset(std::vector<std::unique_ptr<Machine>>& machines, const Options& options) {
  int found = 0;
  for (auto& machine : machines) {
    for (size_t i = 0; i < machine->BoardCount(); ++i) {
      if (!Selected(options, machine->ConfigAt(i))) continue;
      machine->BoardAt(i).Reset();
      std::printf("reset %s in %s\n", Describe(machine->ConfigAt(i)).c_str(),
                  machine->Path().c_str());
      ++found;
    }
    // There is no step in the loop head: the loop counts on a renewed board leaving the damaged
    // list, which moves the next one to index `i`. Only a board passed over advances it.
    for (size_t i = 0; i < machine->DamagedCount();) {
      // A copy, because the message below still needs the configuration and the problem after
      // Renew has changed the list.
      Machine::DamagedBoard damaged = machine->DamagedAt(i);
      if (!Selected(options, damaged.config)) {
        ++i;
        continue;
      }
      if (korv::Status renewed = machine->Renew(i); !renewed) {
        return Fail(renewed.GetError());
      }
      std::printf("made %s in %s anew%s; its board file was damaged: %s\n",
                  Describe(damaged.config).c_str(), machine->Path().c_str(),
                  damaged.config.kind == "plyxa-plus" ? ", with the factory EEPROM" : "",
                  damaged.problem.c_str());
      ++found;
    }
  }
  if (options.io && found == 0) return NoBoardAt(options);
  return 0;
}

// Stops at the first machine with a board at the address. If both default machines have one at
// 0x220, the plyxa-plus board goes and the plyxa board stays until the command is run again.
int Remove(std::vector<std::unique_ptr<Machine>>& machines, const Options& options) {
  if (!options.io) return Usage("remove needs --io");
  for (auto& machine : machines) {
    std::optional<BoardConfig> config;
    std::string problem;
    for (size_t i = 0; i < machine->BoardCount(); ++i) {
      // Copied, since the board is gone from the machine by the time the message describes it.
      if (machine->ConfigAt(i).io == *options.io) config = machine->ConfigAt(i);
    }
    for (size_t i = 0; i < machine->DamagedCount(); ++i) {
      if (machine->DamagedAt(i).config.io != *options.io) continue;
      config = machine->DamagedAt(i).config;
      problem = machine->DamagedAt(i).problem;
    }
    if (!config) continue;
    if (korv::Status removed = machine->Remove(*options.io); !removed) {
      return Fail(removed.GetError());
    }
    std::printf("removed %s from %s%s%s\n", Describe(*config).c_str(), machine->Path().c_str(),
                problem.empty() ? "" : "; its board file was damaged: ", problem.c_str());
    return 0;
  }
  return NoBoardAt(options);
}

// The one plyxa board the options name.
int FindPlyxa(std::vector<std::unique_ptr<Machine>>& machines, const Options& options,
              pc::boards::PlyxaBoard*& found) {
  // The pointer handed back belongs to its machine, so it is good only while `machines` lives.
  found = nullptr;
  for (auto& machine : machines) {
    for (size_t i = 0; i < machine->BoardCount(); ++i) {
      if (!Selected(options, machine->ConfigAt(i))) continue;
      auto* plyxa = dynamic_cast<pc::boards::PlyxaBoard*>(&machine->BoardAt(i));
      if (plyxa == nullptr) {
        // A board asked for by address must be a plyxa; without --io, boards of the other family
        // are simply passed over, as the default machines hold both kinds.
        if (options.io) return Fail("the board at I/O " + Hex(*options.io) + " is not a plyxa");
        continue;
      }
      if (found) return Fail("several plyxa boards; name one with --io");
      found = plyxa;
    }
  }
  if (found == nullptr) {
    return options.io ? NoBoardAt(options) : Fail("no plyxa board in the machine");
  }
  return 0;
}

// What a failed write says in the parentheses of its message: the system's
// reason.
korv::Error WriteError(int cause) {
  // The number is kept beside the text so that a caller can tell a system error from one without a
  // cause, as WritePng does.
  return korv::Error{cause == 0 ? "write error" : std::strerror(cause), 0, cause};
}

// Writes an output file through `write`; "-" is standard output. A FIFO no
// one reads fails at once instead of hanging, a device is written into, and
// only a regular file named here is removed again when the writing fails:
// never a device node, never what standard output leads to.
int WriteOutput(const std::string& path, const char* what,
                const std::function<korv::Status(FILE*)>& write) {
  const bool toStandardOutput = path == "-";
  if (toStandardOutput && pc::dos::StartedClosed(STDOUT_FILENO)) {
    return Fail(std::string("standard output: cannot be written: ") + std::strerror(EBADF));
  }
  // Standard output is duplicated so that the fclose below closes only the copy; main still has to
  // check the original at the end. For a path, O_NONBLOCK makes opening a FIFO without a reader
  // fail at once.
  int fd = toStandardOutput
               ? fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)
               : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  const std::string name = toStandardOutput ? "standard output" : path;
  if (fd < 0) return Fail(name + ": cannot write the " + what + " (" + std::strerror(errno) + ")");
  // Once open, the file goes back to blocking, or a slow reader of a pipe would make writes fail
  // with EAGAIN. Standard output is left alone, because a duplicate shares its flags with the
  // original and with other processes using it.
  if (!toStandardOutput) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct stat info;
  const bool regular = !toStandardOutput && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    return Fail(name + ": cannot write the " + what);
  }
  korv::Status written = write(file);
  // fclose stands first so that it runs even after a failed write. Its error, such as a full disk
  // met while flushing, counts only when nothing failed before, so the first cause is the one
  // reported.
  if (std::fclose(file) != 0 && written) written = WriteError(errno);
  if (written) return 0;
  // Opening has already emptied the file, so removing it loses no earlier contents and leaves no
  // partial output behind.
  if (regular) unlink(path.c_str());
  return Fail(name + ": cannot write the " + what + " (" + written.GetError().text + ")");
}

int WriteFrame(pc::boards::PlyxaBoard& board, const std::string& path) {
  std::vector<uint8_t> frame = board.Frame();
  return WriteOutput(path, "frame", [&](FILE* file) -> korv::Status {
    // Flushing here makes an error in buffered data show while errno still belongs to it.
    if (std::fwrite(frame.data(), 1, frame.size(), file) != frame.size() ||
        std::fflush(file) != 0) {
      return WriteError(errno);
    }
    return {};
  });
}

int WritePng(pc::boards::PlyxaBoard& board, const std::string& path) {
  const std::vector<uint8_t> rgb = board.RenderRgb();
  return WriteOutput(path, "picture", [&](FILE* file) -> korv::Status {
    const korv::Status written =
        korv::WritePng(file, pc::boards::kPlyxaFrameSide, pc::boards::kPlyxaFrameSide,
                       korv::RowsOf(rgb.data(), pc::boards::kPlyxaFrameSide));
    // A failed write says what the system said, as the frame's does.
    if (!written && written.GetError().cause != 0) return WriteError(written.GetError().cause);
    return written;
  });
}

// Relies on Run having refused unknown commands and counted the words: whatever is not frame at
// the end is taken as render, and words[0] is read unchecked.
int RunCommand(const std::string& command, const Options& options,
               std::vector<std::unique_ptr<Machine>>& machines,
               const std::vector<std::string>& notMade) {
  if (command == "list") return List(machines, notMade);
  if (command == "dump") return Dump(machines, options);
  if (command == "reset") return Reset(machines, options);
  if (command == "remove") return Remove(machines, options);
  pc::boards::PlyxaBoard* board = nullptr;
  if (int status = FindPlyxa(machines, options, board); status != 0) return status;
  return command == "frame" ? WriteFrame(*board, options.words[0])
                            : WritePng(*board, options.words[0]);
}

int Run(const std::vector<std::string>& args) {
  if (args.empty()) return Usage("no command");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // add leaves here because it parses its own options and opens a single machine; the checks below
  // would refuse its options.
  if (command == "add") return Add(args);
  Options options;
  if (int status = ParseOptions(args, 1, options); status != 0) return status;
  bool takesFile = command == "frame" || command == "render";
  if (command != "list" && command != "remove" && command != "reset" && command != "dump" &&
      !takesFile) {
    return Usage("unknown command " + command);
  }
  if (options.words.size() != (takesFile ? 1u : 0u)) {
    return Usage(takesFile ? command + " takes one file" : command + " takes no file");
  }
  if (options.memory || options.depth || options.memoryConfig || options.eeprom || options.m8 ||
      options.noSignature || (command == "list" && options.io)) {
    return Usage("those options belong to add");
  }
  // Remove tests this as well, but by then OpenMachines could already have created a default
  // machine file for a wrong command line.
  if (command == "remove" && !options.io) return Usage("remove needs --io");
  std::vector<std::unique_ptr<Machine>> machines;
  bool mends = command == "remove" || command == "reset";
  std::vector<std::string> notMade;
  if (int status = OpenMachines(machines, mends, command == "list" ? &notMade : nullptr);
      status != 0) {
    return status;
  }
  // The status is held back while the machines are still open: a board file found lost below turns
  // even a successful command into a failure.
  const int status = RunCommand(command, options, machines, notMade);
  // A board file shortened, replaced or removed meanwhile: what was read
  // or written is not the board's.
  if (korv::Status kept = pc::boards::CheckNoBoardFileLost(); !kept) {
    return Fail(kept.GetError());
  }
  for (const std::unique_ptr<Machine>& machine : machines) {
    if (korv::Status kept = machine->CheckBoardFiles(); !kept) return Fail(kept.GetError());
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // This run's wiring: none. The tool edits the board file itself, without
  // the port bus, a screen or console colours.
  pc::dos::OpenStandardStreams();
  // A reader that goes away makes a failed write, which is reported, rather
  // than the end of the program.
  std::signal(SIGPIPE, SIG_IGN);
  // The program name is dropped, so args[0] is the command. The machines are local to Run and so
  // are closed before the output is checked.
  const int status = Run(std::vector<std::string>(argv + 1, argv + argc));
  // What list, dump and --help print is their whole answer.
  if (!pc::dos::ConsoleDelivered("plyxa-sim")) return status == 0 ? kFailure : status;
  // Lost output turns only a 0 into a failure; a usage error stays 2.
  return status;
}
