// korv6rn.hpp: the C interface's objects owned by C++ handles, closed when
// the handle goes. Everything else is korv6rn.h as it is.
#ifndef KORV6RN_HPP
#define KORV6RN_HPP

#include <memory>

#include "korv6rn.h"

namespace korv6rn {

struct CloseReader {
  void operator()(korv6rn_reader* reader) const { korv6rn_close(reader); }
};
struct CloseWriter {
  void operator()(korv6rn_writer* writer) const { korv6rn_writer_close(writer); }
};

using Reader = std::unique_ptr<korv6rn_reader, CloseReader>;
using Writer = std::unique_ptr<korv6rn_writer, CloseWriter>;

// A reader of `size` bytes at `bytes` (which outlive it); the status, and
// the reader even when the status is a failure (for its error text).
inline korv6rn_status OpenMemory(const void* bytes, size_t size, korv6rn_format format,
                                 Reader& reader, const korv6rn_options* options = nullptr) {
  korv6rn_reader* opened = nullptr;
  const korv6rn_status status = korv6rn_open_memory(bytes, size, format, options, &opened);
  reader.reset(opened);
  return status;
}

}  // namespace korv6rn

#endif  // KORV6RN_HPP
