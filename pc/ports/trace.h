// The PC_TRACE file: one line per port or memory access (format in bus.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace pc::ports {

class Trace {
 public:
  // Returns 0, or -1 with `error` when the file cannot be written or is one
  // of the program's inputs.
  static int Open(const std::string& path, std::unique_ptr<Trace>& trace, std::string& error);
  // Ends the trace; -1 with `error` when any of it could not be written.
  int Close(std::string& error);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  void Port(bool write, uint16_t port, bool word, uint16_t value);
  void Memory(bool write, uint16_t segment, uint16_t offset, bool word, uint16_t value);

 private:
  Trace(FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
  FILE* file_;
  std::string path_;
};

}  // namespace pc::ports
