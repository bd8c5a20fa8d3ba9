// The C interface of libkorv6rn over the codec: each object keeps its own
// error text, every failure is a status, and no exception leaves a call.
#include "codec/include/korv6rn.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/tga_header.h"
#include "codec/errors.h"
#include "codec/picture.h"
#include "codec/shrunk_rows.h"
#include "codec/sink.h"
#include "codec/six_rn.h"
#include "codec/six_rn_reader.h"
#include "codec/six_rn_writer.h"
#include "codec/source.h"
#include "codec/tga_reader.h"
#include "codec/tga_writer.h"

// C linkage keeps the names unmangled for C callers, and default visibility exports them even when
// the rest of the library is built with hidden symbols.
#define KORV6RN_API extern "C" __attribute__((visibility("default")))

using korv::Error;
using korv::Expected;
using korv::Status;
using korv::codec::ErrorCode;
using korv::codec::Fail;

// Guarded casts an error's code straight to korv6rn_status, with no table between, so the two
// lists must agree number by number. A code added to one has to be added to the other and asserted
// here.
static_assert(int(ErrorCode::kArgument) == KORV6RN_ERROR_ARGUMENT);
static_assert(int(ErrorCode::kRead) == KORV6RN_ERROR_READ);
static_assert(int(ErrorCode::kWrite) == KORV6RN_ERROR_WRITE);
static_assert(int(ErrorCode::kFormat) == KORV6RN_ERROR_FORMAT);
static_assert(int(ErrorCode::kTooLarge) == KORV6RN_ERROR_TOO_LARGE);
static_assert(int(ErrorCode::kNoMemory) == KORV6RN_ERROR_NO_MEMORY);
static_assert(int(ErrorCode::kUnsupported) == KORV6RN_ERROR_UNSUPPORTED);
static_assert(int(ErrorCode::kChanged) == KORV6RN_ERROR_CHANGED);
// The C header states the budget a second time for its callers, while OptionsOf falls back on the
// codec's own constant; this keeps the two from drifting apart.
static_assert(KORV6RN_DEFAULT_PIXEL_BUDGET == korv::codec::kDefaultPixelBudget);

// A picture being read, or one that failed to open and is kept for its error text and whatever
// `info` was learnt. Members are destroyed in reverse order, so `shrunk`, which refers to the
// reader below it, goes before `sixRn` and `tga`; keep it declared after them.
struct korv6rn_reader {
  std::string error;
  std::unique_ptr<korv::codec::SixRnReader> sixRn;
  std::unique_ptr<korv::codec::TgaReader> tga;
  // Borrowed from `sixRn` or `tga`, never deleted through this pointer. OpenSource sets it only
  // when nothing can fail any more, so null is the test for a picture that is not open, even if
  // `sixRn` is already set.
  korv::codec::RowReader* rows = nullptr;  // one of the two, once open
  korv6rn_info info{};
  // Empty while the output has the picture's own size; rows then come straight from `rows`.
  std::optional<korv::codec::ShrunkRows> shrunk;
  // The size of the rows handed out, which korv6rn_set_output_size may make smaller than the size
  // in `info`. `rowsRead` counts output rows, not source rows, and never passes `outputHeight`.
  uint32_t outputWidth = 0, outputHeight = 0;
  uint32_t rowsRead = 0;
};

// A picture being written. At most one of `sixRn` and `tga` is engaged, and neither is after a
// failed start. Both are started on `*sink`, so the sink is declared before them and outlives
// them.
struct korv6rn_writer {
  std::string error;
  std::unique_ptr<korv::codec::Sink> sink;
  // The same object that `sink` owns, kept under its own type because korv6rn_writer_bytes needs
  // its buffer. It stays null for descriptors and callbacks.
  korv::codec::MemorySink* memory = nullptr;  // the sink, when it is memory
  std::optional<korv::codec::SixRnWriter> sixRn;
  std::optional<korv::codec::TgaWriter> tga;
  uint32_t width = 0;
};

namespace {

// Runs `body` for `object`: its failure, or an exception (memory ran out),
// becomes the status and the object's error text.
template <typename Object, typename Body>
korv6rn_status Guarded(Object* object, Body&& body) {
  // The body's result is kept outside the try block so that a returned failure and a caught
  // exception take the same path to the error text and the status.
  Status status;
  try {
    status = body();
  } catch (...) {
    status = Fail(ErrorCode::kNoMemory, "out of memory");
  }
  // Success clears the text of an earlier failure, so the text always belongs to the last guarded
  // call.
  if (object != nullptr) object->error = status ? "" : status.GetError().text;
  return status ? KORV6RN_OK : korv6rn_status(status.GetError().code);
}

// A null `options` or a zero pixel_budget leaves the codec's default budget. A zero gather_limit
// is copied as it is, since zero already tells GatherLimit to derive the limit from the budget.
// The thread count is not offered to C callers and keeps its default.
korv::codec::Options OptionsOf(const korv6rn_options* options) {
  korv::codec::Options o;
  if (options != nullptr && options->pixel_budget != 0) o.pixelBudget = options->pixel_budget;
  if (options != nullptr) o.gatherLimit = options->gather_limit;
  return o;
}

// The size and layout a header gives, read before the reader takes the
// source, so that a caller learns them also when the picture is refused
// (beyond the budget, say). A header not all there gives nothing.
void NoteHeader(korv::codec::Source& source, korv6rn_format format, korv6rn_info& info) {
  if (format == KORV6RN_FORMAT_6RN) {
    uint8_t header[korv::six_rn::kHeaderSize];
    const Expected<bool> read = korv::codec::ReadWhole(source, 0, header, sizeof header);
    // A failed read and a short one are both passed over in silence: `info` keeps its zeros, and
    // the status comes from the reader's own Open, which follows.
    if (!read || !*read) return;
    info.width = korv::six_rn::HeaderWidth(header);
    info.height = korv::six_rn::HeaderHeight(header);
    info.layout = korv::six_rn::HeaderLayout(header);
  } else if (format == KORV6RN_FORMAT_TGA) {
    uint8_t tga[korv::tga::kHeaderSize];
    const Expected<bool> read = korv::codec::ReadWhole(source, 0, tga, sizeof tga);
    if (!read || !*read) return;
    const korv::tga::Header h = korv::tga::DecodeHeader(tga);
    info.width = h.width;
    info.height = h.height;
    info.layout = h.imageType;
  }
}

// Fills `info` in stages, so that a failure at any point leaves what was known by then. The size
// and header must be taken before the source is moved into a reader, as `*source` is null
// afterwards.
Status OpenSource(korv6rn_reader& r, Expected<std::unique_ptr<korv::codec::Source>> source,
                  korv6rn_format format, const korv::codec::Options& options) {
  if (!source) return source.GetError();
  r.info.format = uint32_t(format);
  r.info.file_size = (*source)->Size();
  NoteHeader(**source, format, r.info);
  if (format == KORV6RN_FORMAT_6RN) {
    auto opened = korv::codec::SixRnReader::Open(std::move(*source), options);
    if (!opened) return opened.GetError();
    r.sixRn = std::move(*opened);
    // A reference into the reader, not a copy: the counts taken after Index() below are therefore
    // those that hold once the lines are indexed. If Index() fails, `unused_bytes` and
    // `empty_runs` stay 0 while the fields above are already filled.
    const korv::codec::SixRnFacts& f = r.sixRn->facts();
    r.info.width = f.width;
    r.info.height = f.height;
    r.info.layout = f.layout;
    r.info.data_length = f.dataLength;
    r.info.records = f.records;
    KORV_TRY(r.sixRn->Index());
    r.info.unused_bytes = f.unusedBytes;
    r.info.empty_runs = f.emptyRuns;
    // Last on purpose: a 6RN whose index failed must still count as not open.
    r.rows = r.sixRn.get();
  } else if (format == KORV6RN_FORMAT_TGA) {
    auto opened = korv::codec::TgaReader::Open(std::move(*source), options);
    if (!opened) return opened.GetError();
    r.tga = std::move(*opened);
    r.info.width = r.tga->Width();
    r.info.height = r.tga->Height();
    r.info.layout = r.tga->header().imageType;
    r.rows = r.tga.get();
  } else {
    return Fail(ErrorCode::kArgument, "unknown format " + korv::codec::Number(format));
  }
  // Rows come at full size unless korv6rn_set_output_size is called.
  r.outputWidth = r.info.width;
  r.outputHeight = r.info.height;
  return {};
}

// The common part of the korv6rn_open_ functions, which differ only in `makeSource`. It is called
// inside Guarded, so its failures and exceptions reach the error text too. `*reader` is set before
// anything is opened: on failure the caller still holds an object to ask for the text and must
// close it.
template <typename MakeSource>
korv6rn_status Open(korv6rn_format format, const korv6rn_options* options, korv6rn_reader** reader,
                    MakeSource&& makeSource) {
  if (reader == nullptr) return KORV6RN_ERROR_ARGUMENT;
  *reader = new (std::nothrow) korv6rn_reader;
  // With no object there is nowhere to keep a text; `*reader` is null here, which
  // korv6rn_reader_error and korv6rn_close both accept.
  if (*reader == nullptr) return KORV6RN_ERROR_NO_MEMORY;
  korv6rn_reader& r = **reader;
  return Guarded(&r, [&] {
    const korv::codec::Options o = OptionsOf(options);
    return OpenSource(r, makeSource(korv::codec::GatherLimit(o)), format, o);
  });
}

#if !defined(__unix__) && !defined(__APPLE__)
// A system without POSIX descriptors (a WebAssembly module outside a
// browser's file emulation) reads and writes through memory or callbacks.
Error NoDescriptors(int, uint64_t) {
  return Fail(ErrorCode::kUnsupported, "file descriptors are not supported here");
}
#endif

// The answer for a reader whose opening failed but which the caller still holds.
Error NotOpen() {
  return Fail(ErrorCode::kArgument, "the picture is not open");
}

// The writing counterpart of Open: `*writer` is set, and must be closed, even when starting fails.
// `makeSink` is given the writer so that the memory case can note its sink there. `kind` is one of
// the KORV6RN_WRITE_ values, to which a TGA may add KORV6RN_TGA_BOTTOM_FIRST.
template <typename MakeSink>
korv6rn_status Create(int kind, uint32_t width, uint32_t height, korv6rn_writer** writer,
                      MakeSink&& makeSink) {
  if (writer == nullptr) return KORV6RN_ERROR_ARGUMENT;
  *writer = new (std::nothrow) korv6rn_writer;
  if (*writer == nullptr) return KORV6RN_ERROR_NO_MEMORY;
  korv6rn_writer& w = **writer;
  return Guarded(&w, [&]() -> Status {
    // Both writers take 16-bit sizes, and the casts below would turn 65536 into 0. The check comes
    // before makeSink, so a refused size never reaches the output.
    if (width == 0 || width > 65535 || height == 0 || height > 65535) {
      return Fail(ErrorCode::kArgument, "a picture of " + korv::codec::Number(width) + " x " +
                                            korv::codec::Number(height) + " pixels is not written");
    }
    auto sink = makeSink(w);
    if (!sink) return sink.GetError();
    w.sink = std::move(*sink);
    w.width = width;
    // The flag is split off so that `base` can be compared with the plain kinds:
    // KORV6RN_WRITE_TGA_24 with the flag gives a base of KORV6RN_WRITE_TGA_24 and `bottomFirst`
    // true.
    const bool bottomFirst = (kind & KORV6RN_TGA_BOTTOM_FIRST) != 0;
    const int base = kind & ~KORV6RN_TGA_BOTTOM_FIRST;
    const bool tga = base == KORV6RN_WRITE_TGA_24 || base == KORV6RN_WRITE_TGA_32;
    if (bottomFirst && !tga) {
      return Fail(ErrorCode::kArgument, "only a TGA is written bottom first");
    }
    if (base == KORV6RN_WRITE_6RN_ENCODED || base == KORV6RN_WRITE_6RN_PLAIN) {
      auto started = korv::codec::SixRnWriter::Start(*w.sink, uint16_t(width), uint16_t(height),
                                                     base == KORV6RN_WRITE_6RN_ENCODED);
      if (!started) return started.GetError();
      // Engaged only after a successful start, which is what korv6rn_write_rows and korv6rn_finish
      // test for.
      w.sixRn.emplace(std::move(*started));
    } else if (tga) {
      auto started = korv::codec::TgaWriter::Start(*w.sink, uint16_t(width), uint16_t(height),
                                                   base == KORV6RN_WRITE_TGA_32, bottomFirst);
      if (!started) return started.GetError();
      w.tga.emplace(std::move(*started));
    } else {
      return Fail(ErrorCode::kUnsupported, "unknown output kind " + korv::codec::Number(kind));
    }
    return {};
  });
}

Error NotStarted() {
  return Fail(ErrorCode::kArgument, "the picture is not started");
}

}  // namespace

KORV6RN_API const char* korv6rn_version(void) {
  return KORV6RN_VERSION_STRING;
}

// The texts are literals and need no object, so they outlive every reader and writer. A C caller
// can pass a number outside the list; it falls through the switch to the last line.
KORV6RN_API const char* korv6rn_status_text(korv6rn_status status) {
  switch (status) {
    case KORV6RN_OK:
      return "no error";
    case KORV6RN_ERROR_ARGUMENT:
      return "wrong use of the library";
    case KORV6RN_ERROR_READ:
      return "the input cannot be read";
    case KORV6RN_ERROR_WRITE:
      return "the output cannot be written";
    case KORV6RN_ERROR_FORMAT:
      return "not a picture of the format, or damaged";
    case KORV6RN_ERROR_TOO_LARGE:
      return "the picture is too large";
    case KORV6RN_ERROR_NO_MEMORY:
      return "out of memory";
    case KORV6RN_ERROR_UNSUPPORTED:
      return "a kind of picture not read or written";
    case KORV6RN_ERROR_CHANGED:
      return "the input changed while it was read";
  }
  return "unknown status";
}

KORV6RN_API korv6rn_status korv6rn_open_memory(const void* bytes, size_t size,
                                               korv6rn_format format,
                                               const korv6rn_options* options,
                                               korv6rn_reader** reader) {
  return Open(format, options, reader,
              [&](uint64_t) -> Expected<std::unique_ptr<korv::codec::Source>> {
                // Null with a size of 0 is let through as an empty input, and it is left to the
                // opening to judge it. The gather limit goes unused, as the bytes are in memory
                // already.
                if (bytes == nullptr && size > 0) return Fail(ErrorCode::kArgument, "no bytes");
                return korv::codec::MemorySource(static_cast<const uint8_t*>(bytes), size);
              });
}

KORV6RN_API korv6rn_status korv6rn_open_fd(int fd, korv6rn_format format,
                                           const korv6rn_options* options,
                                           korv6rn_reader** reader) {
  return Open(format, options, reader,
              [&](uint64_t limit) -> Expected<std::unique_ptr<korv::codec::Source>> {
#if defined(__unix__) || defined(__APPLE__)
                return korv::codec::DescriptorSource(fd, limit);
#else
                return NoDescriptors(fd, limit);
#endif
              });
}

// The callbacks keep the `input` pointer itself, not a copy of the struct, so the struct and
// whatever `user` points to must stay valid for as long as the reader may call them.
KORV6RN_API korv6rn_status korv6rn_open_input(const korv6rn_input* input, void* user,
                                              korv6rn_format format, const korv6rn_options* options,
                                              korv6rn_reader** reader) {
  return Open(
      format, options, reader,
      [&](uint64_t limit) -> Expected<std::unique_ptr<korv::codec::Source>> {
        if (input == nullptr || input->read == nullptr) {
          return Fail(ErrorCode::kArgument, "no read callback");
        }
        auto read = [input, user](uint8_t* bytes, size_t count) -> Expected<size_t> {
          const long n = input->read(user, bytes, count);
          // Tested before the cast, which would turn -1 into an enormous count.
          if (n < 0) return Fail(ErrorCode::kRead, "cannot be read: the read callback failed");
          return size_t(n);
        };
        uint64_t size = 0;
        korv::codec::SeekFunction seek;
        // Seeking needs both callbacks and a size that can be told. If any of these is lacking,
        // even because the size callback failed, that is no error: `seek` stays empty, no size is
        // passed on, and the input is read as one that cannot seek, up to `limit` bytes.
        if (input->seek != nullptr && input->size != nullptr && input->size(user, &size) == 0) {
          seek = [input, user](uint64_t offset) -> Status {
            if (input->seek(user, offset) != 0) {
              return Fail(ErrorCode::kRead, "cannot be read: the seek callback failed");
            }
            return {};
          };
        }
        return korv::codec::CallbackSource(read, seek, seek ? &size : nullptr, limit);
      });
}

// Works on a reader whose opening failed as well, giving the fields filled before the failure. It
// does not go through Guarded, so the error text stays as it was.
KORV6RN_API korv6rn_status korv6rn_get_info(const korv6rn_reader* reader, korv6rn_info* info) {
  if (reader == nullptr || info == nullptr) return KORV6RN_ERROR_ARGUMENT;
  *info = reader->info;
  return KORV6RN_OK;
}

// Needs no reader; the result suits korv6rn_set_output_size. 4000 x 3000 with a longest side of
// 1000 gives 1000 x 750, a picture already small enough keeps its size, and a side that would
// round to 0 becomes 1. Either result pointer may be null.
KORV6RN_API void korv6rn_fit_within(uint32_t width, uint32_t height, uint32_t longest,
                                    uint32_t* fit_width, uint32_t* fit_height) {
  const korv::codec::PictureSize fit = korv::codec::FitWithin({width, height}, longest);
  if (fit_width != nullptr) *fit_width = fit.width;
  if (fit_height != nullptr) *fit_height = fit.height;
}

// Only shrinks, each side on its own, so the proportions are the caller's concern. It may be
// called again until a row has been read; a refused size leaves the former one in force.
KORV6RN_API korv6rn_status korv6rn_set_output_size(korv6rn_reader* reader, uint32_t width,
                                                   uint32_t height) {
  if (reader == nullptr) return KORV6RN_ERROR_ARGUMENT;
  return Guarded(reader, [&]() -> Status {
    if (reader->rows == nullptr) return NotOpen();
    if (reader->rowsRead > 0) return Fail(ErrorCode::kArgument, "rows have been read already");
    if (width == 0 || height == 0 || width > reader->info.width || height > reader->info.height) {
      return Fail(ErrorCode::kArgument,
                  "the size " + korv::codec::Number(width) + " x " + korv::codec::Number(height) +
                      " is not within the picture's " + korv::codec::Number(reader->info.width) +
                      " x " + korv::codec::Number(reader->info.height));
    }
    // Dropped first, so that going back to the picture's own size reads the rows directly again.
    reader->shrunk.reset();
    if (width != reader->info.width || height != reader->info.height) {
      const korv::codec::PictureSize to{width, height};
      korv::codec::RowReader* rows = reader->rows;
      if (reader->sixRn != nullptr) {
        reader->shrunk.emplace(*reader->sixRn, to);  // from the records
      } else {
        // `rows` is captured by value because the function is kept in `shrunk` and called long
        // after this local is gone.
        reader->shrunk.emplace([rows](uint8_t* rgb) { return rows->ReadRow(rgb); },
                               korv::codec::PictureSize{reader->info.width, reader->info.height},
                               to);
      }
    }
    reader->outputWidth = width;
    reader->outputHeight = height;
    return {};
  });
}

// Each call goes on where the last one stopped. `stride` is the distance in bytes from one row's
// start to the next, at least 3 bytes a pixel of the output width: 300 for 100 pixels. It is
// checked even when `count` is 0, though `rgb` may then be null.
KORV6RN_API korv6rn_status korv6rn_read_rows(korv6rn_reader* reader, uint8_t* rgb, size_t stride,
                                             uint32_t count) {
  if (reader == nullptr) return KORV6RN_ERROR_ARGUMENT;
  return Guarded(reader, [&]() -> Status {
    if (reader->rows == nullptr) return NotOpen();
    if ((rgb == nullptr && count > 0) || stride < size_t(3) * reader->outputWidth) {
      return Fail(ErrorCode::kArgument, "no room for a row");
    }
    // The subtraction cannot wrap, as `rowsRead` never passes `outputHeight`. Asking for too much
    // gives no rows at all: with 8 of 10 read, a count of 3 is refused, not cut to 2.
    if (count > reader->outputHeight - reader->rowsRead) {
      return Fail(ErrorCode::kArgument,
                  "only " + korv::codec::Number(reader->outputHeight - reader->rowsRead) +
                      " rows are left");
    }
    for (uint32_t k = 0; k < count; ++k) {
      uint8_t* row = rgb + k * stride;
      // A failure ends the call here; the rows before it are in `rgb` and counted, the failed one
      // is not.
      KORV_TRY(reader->shrunk ? reader->shrunk->NextRow(row) : reader->rows->ReadRow(row));
      ++reader->rowsRead;
    }
    return {};
  });
}

// The text belongs to the reader: the next guarded call on it may replace the text, and closing
// frees it, so a caller who needs it longer copies it.
KORV6RN_API const char* korv6rn_reader_error(const korv6rn_reader* reader) {
  return reader == nullptr ? "no reader" : reader->error.c_str();
}

// Null is allowed, as delete ignores it.
KORV6RN_API void korv6rn_close(korv6rn_reader* reader) {
  delete reader;
}

KORV6RN_API korv6rn_status korv6rn_create_memory(int kind, uint32_t width, uint32_t height,
                                                 korv6rn_writer** writer) {
  return Create(kind, width, height, writer,
                [](korv6rn_writer& w) -> Expected<std::unique_ptr<korv::codec::Sink>> {
                  auto sink = std::make_unique<korv::codec::MemorySink>();
                  // Noted before ownership moves on; the sink itself stays where it is on the
                  // heap, so the pointer remains good.
                  w.memory = sink.get();
                  return std::unique_ptr<korv::codec::Sink>(std::move(sink));
                });
}

KORV6RN_API korv6rn_status korv6rn_create_fd(int fd, int kind, uint32_t width, uint32_t height,
                                             korv6rn_writer** writer) {
  return Create(kind, width, height, writer,
                [fd](korv6rn_writer&) -> Expected<std::unique_ptr<korv::codec::Sink>> {
#if defined(__unix__) || defined(__APPLE__)
                  return korv::codec::DescriptorSink(fd);
#else
                  return NoDescriptors(fd, 0);
#endif
                });
}

// As with korv6rn_open_input, the `output` struct is referred to and not copied, so it and `user`
// must last as long as the writer may call them. The seek callback is optional.
KORV6RN_API korv6rn_status korv6rn_create_output(const korv6rn_output* output, void* user, int kind,
                                                 uint32_t width, uint32_t height,
                                                 korv6rn_writer** writer) {
  return Create(
      kind, width, height, writer,
      [output, user](korv6rn_writer&) -> Expected<std::unique_ptr<korv::codec::Sink>> {
        if (output == nullptr || output->write == nullptr) {
          return Fail(ErrorCode::kArgument, "no write callback");
        }
        korv::codec::SeekFunction seek;
        if (output->seek != nullptr) {
          seek = [output, user](uint64_t offset) -> Status {
            if (output->seek(user, offset) != 0) {
              return Fail(ErrorCode::kWrite, "cannot be written: the seek callback failed");
            }
            return {};
          };
        }
        return korv::codec::CallbackSink(
            [output, user](const uint8_t* bytes, size_t count) -> Status {
              // The callback reports no count: 0 means that it took all `count` bytes, anything
              // else is a failure.
              if (output->write(user, bytes, count) != 0) {
                return Fail(ErrorCode::kWrite, "cannot be written: the write callback failed");
              }
              return {};
            },
            std::move(seek));
      });
}

// Rows may come in as many calls as the caller likes. Their number is not checked here, since only
// the format's writer was told the height.
KORV6RN_API korv6rn_status korv6rn_write_rows(korv6rn_writer* writer, const uint8_t* rgb,
                                              size_t stride, uint32_t count) {
  if (writer == nullptr) return KORV6RN_ERROR_ARGUMENT;
  return Guarded(writer, [&]() -> Status {
    if (!writer->sixRn && !writer->tga) return NotStarted();
    if ((rgb == nullptr && count > 0) || stride < size_t(3) * writer->width) {
      return Fail(ErrorCode::kArgument, "no room for a row");
    }
    for (uint32_t k = 0; k < count; ++k) {
      const uint8_t* row = rgb + k * stride;
      KORV_TRY(writer->sixRn ? writer->sixRn->WriteRow(row) : writer->tga->WriteRow(row));
    }
    return {};
  });
}

// To be called once the rows are written; korv6rn_writer_close does not call it.
KORV6RN_API korv6rn_status korv6rn_finish(korv6rn_writer* writer) {
  if (writer == nullptr) return KORV6RN_ERROR_ARGUMENT;
  return Guarded(writer, [&]() -> Status {
    if (!writer->sixRn && !writer->tga) return NotStarted();
    return writer->sixRn ? writer->sixRn->Finish() : writer->tga->Finish();
  });
}

// Only for writers from korv6rn_create_memory. The bytes stay the writer's and go when it is
// closed. Whether korv6rn_finish has run is not checked, and a refusal sets no error text, as the
// writer is const here.
KORV6RN_API korv6rn_status korv6rn_writer_bytes(const korv6rn_writer* writer, const void** bytes,
                                                size_t* size) {
  if (writer == nullptr || writer->memory == nullptr || bytes == nullptr || size == nullptr) {
    return KORV6RN_ERROR_ARGUMENT;
  }
  *bytes = writer->memory->bytes().data();
  *size = writer->memory->bytes().size();
  return KORV6RN_OK;
}

KORV6RN_API const char* korv6rn_writer_error(const korv6rn_writer* writer) {
  return writer == nullptr ? "no writer" : writer->error.c_str();
}

KORV6RN_API void korv6rn_writer_close(korv6rn_writer* writer) {
  delete writer;
}
