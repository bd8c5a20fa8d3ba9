#include "pc/ports/trace.h"

#include <cerrno>
#include <cstring>

namespace pc::ports {

int Trace::Open(const std::string& path, std::unique_ptr<Trace>& trace, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    error = "PC_TRACE=" + path + ": cannot write the trace (" + std::strerror(errno) + ")";
    return -1;
  }
  trace.reset(new Trace(file));
  return 0;
}

Trace::~Trace() {
  std::fclose(file_);
}

void Trace::Port(bool write, uint16_t port, bool word, uint16_t value) {
  std::fprintf(file_, word ? "%s 0x%04X w 0x%04X\n" : "%s 0x%04X b 0x%02X\n", write ? "out" : "in",
               port, value);
}

void Trace::Memory(bool write, uint16_t segment, uint16_t offset, bool word, uint16_t value) {
  std::fprintf(file_, word ? "%s 0x%04X:0x%04X w 0x%04X\n" : "%s 0x%04X:0x%04X b 0x%02X\n",
               write ? "wr" : "rd", segment, offset, value);
}

}  // namespace pc::ports
