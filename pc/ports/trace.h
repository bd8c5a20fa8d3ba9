// The PC_TRACE file: one line per port or memory access (format in bus.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/expected.h"

namespace pc::ports {

class Trace {
 public:
  // The trace, or an error when the file cannot be written or is one of the
  // program's inputs.
  static korv::Expected<std::unique_ptr<Trace>> Open(const std::string& path);
  // Ends the trace; an error when any of it could not be written.
  korv::Status Close();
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
