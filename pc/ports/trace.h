// The PC_TRACE file: one line per port or memory access (format in bus.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace pc::ports {

class Trace {
 public:
  // Returns 0, or -1 with `error` when the file cannot be written.
  static int Open(const std::string& path, std::unique_ptr<Trace>& trace, std::string& error);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  void Port(bool write, uint16_t port, bool word, uint16_t value);
  void Memory(bool write, uint16_t segment, uint16_t offset, bool word, uint16_t value);

 private:
  explicit Trace(FILE* file) : file_(file) {}
  FILE* file_;
};

}  // namespace pc::ports
