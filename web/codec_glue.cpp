// What the page's worker calls besides libkorv6rn's C interface: rows
// straight into and out of the canvas's 4-byte pixels, a picture's facts as
// numbers JavaScript reads without a structure layout, and an output
// handed to JavaScript a megabyte at a time as it is written.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "codec/include/korv6rn.h"

#define KORV_WEB_API extern "C" EMSCRIPTEN_KEEPALIVE

// Takes over `count` bytes at `bytes` (copied before the call returns).
EM_JS(void, korv_web_emit, (const uint8_t* bytes, size_t count), {
  Module["emitOutput"](HEAPU8.slice(bytes, bytes + count));
});

namespace {

constexpr size_t kOutputPiece = size_t(1) << 20;

// A writer whose bytes go to JavaScript in pieces of about a megabyte, so
// the module's memory never holds the whole output.
struct WebWriter {
  korv6rn_writer* writer = nullptr;
  std::vector<uint8_t> pending;
  std::vector<uint8_t> row;  // a row copied from a reader

  void Flush() {
    if (!pending.empty()) korv_web_emit(pending.data(), pending.size());
    pending.clear();
  }
};

int WriteToPage(void* user, const void* bytes, size_t count) {
  WebWriter& w = *static_cast<WebWriter*>(user);
  const auto* p = static_cast<const uint8_t*>(bytes);
  w.pending.insert(w.pending.end(), p, p + count);
  if (w.pending.size() >= kOutputPiece) w.Flush();
  return 0;
}

const korv6rn_output kToPage{WriteToPage, nullptr};

}  // namespace

// Opens `size` bytes at `bytes` (which stay the caller's) as `format`,
// refusing more than `pixel_budget` pixels; *reader is set as
// korv6rn_open_memory sets it.
KORV_WEB_API int korv_web_open(const uint8_t* bytes, size_t size, int format, double pixel_budget,
                               korv6rn_reader** reader) {
  korv6rn_options options{};
  options.pixel_budget = uint64_t(pixel_budget);
  return korv6rn_open_memory(bytes, size, korv6rn_format(format), &options, reader);
}

// The picture's facts in 9 doubles: width, height, format, layout, file
// size, data length, records, unused bytes, empty runs.
KORV_WEB_API void korv_web_info(const korv6rn_reader* reader, double* facts) {
  korv6rn_info info{};
  korv6rn_get_info(reader, &info);
  const uint64_t values[] = {info.width,       info.height,  info.format,
                             info.layout,      info.file_size, info.data_length,
                             info.records,     info.unused_bytes, info.empty_runs};
  for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) facts[i] = double(values[i]);
}

// The next `count` rows of `width` (the output width) pixels as red, green,
// blue, 255: each row read into a row of 3-byte pixels, then stored a
// 4-byte word a pixel (WebAssembly is little-endian: red is the low byte).
KORV_WEB_API int korv_web_read_rgba(korv6rn_reader* reader, uint8_t* rgba, uint32_t width,
                                    uint32_t count) {
  std::vector<uint8_t> row(size_t(width) * 3);
  for (uint32_t k = 0; k < count; ++k) {
    const int status = korv6rn_read_rows(reader, row.data(), row.size(), 1);
    if (status != KORV6RN_OK) return status;
    uint8_t* out = rgba + size_t(k) * width * 4;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t pixel = 0xFF000000u | uint32_t(row[3 * x + 2]) << 16 |
                             uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
      std::memcpy(out + 4 * x, &pixel, 4);
    }
  }
  return KORV6RN_OK;
}

// Starts a picture of `kind` (a korv6rn_output_kind) whose bytes go to
// Module.emitOutput; *writer is set also on failure (korv_web_writer_error).
KORV_WEB_API int korv_web_create(int kind, uint32_t width, uint32_t height, WebWriter** writer) {
  *writer = new (std::nothrow) WebWriter;
  if (*writer == nullptr) return KORV6RN_ERROR_NO_MEMORY;
  (*writer)->row.resize(size_t(width) * 3);
  return korv6rn_create_output(&kToPage, *writer, kind, width, height, &(*writer)->writer);
}

// `count` rows of `width` pixels of 4 bytes (the alpha byte dropped); the
// pixels are packed to 3 bytes in place, so `rgba` is the caller's scratch.
KORV_WEB_API int korv_web_write_rgba(WebWriter* writer, uint8_t* rgba, uint32_t width,
                                     uint32_t count) {
  const size_t pixels = size_t(width) * count;
  for (size_t i = 0; i < pixels; ++i) {
    rgba[3 * i] = rgba[4 * i];
    rgba[3 * i + 1] = rgba[4 * i + 1];
    rgba[3 * i + 2] = rgba[4 * i + 2];
  }
  return korv6rn_write_rows(writer->writer, rgba, size_t(width) * 3, count);
}

// The next `count` rows of `reader` (at its own size) into the writer.
KORV_WEB_API int korv_web_copy_rows(korv6rn_reader* reader, WebWriter* writer, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    int status = korv6rn_read_rows(reader, writer->row.data(), writer->row.size(), 1);
    if (status != KORV6RN_OK) return status;
    status = korv6rn_write_rows(writer->writer, writer->row.data(), writer->row.size(), 1);
    if (status != KORV6RN_OK) return status;
  }
  return KORV6RN_OK;
}

// Writes what is left, and hands the last bytes over.
KORV_WEB_API int korv_web_finish(WebWriter* writer) {
  const int status = korv6rn_finish(writer->writer);
  if (status == KORV6RN_OK) writer->Flush();
  return status;
}

KORV_WEB_API const char* korv_web_writer_error(const WebWriter* writer) {
  return korv6rn_writer_error(writer->writer);
}

KORV_WEB_API void korv_web_writer_close(WebWriter* writer) {
  if (writer != nullptr) korv6rn_writer_close(writer->writer);
  delete writer;
}
