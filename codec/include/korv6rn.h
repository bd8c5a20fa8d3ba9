/* korv6rn: reading and writing 6RN pictures (and TGA files) row by row.
 *
 * A reader opens a picture from memory, a file descriptor or callbacks and
 * gives its rows top first, 3 bytes a pixel (red, green, blue), at its own
 * size or made smaller by area averaging. A writer takes rows the same way
 * and writes an encoded or plain 6RN, or an uncompressed TGA, to memory, a
 * descriptor or callbacks; its 6RN bytes are those imgconv writes.
 *
 * Failures: every call that can fail returns a korv6rn_status; the object's
 * error text (korv6rn_reader_error, korv6rn_writer_error) says what
 * exactly. The numbers of korv6rn_status never change meaning.
 *
 * Threads: the library keeps no global state. One reader or writer is used
 * by one thread at a time; different objects may be used in different
 * threads at once. Inside korv6rn_read_rows, shrinking a 6RN read from
 * memory or a file descriptor may use threads of its own, all ended before
 * the call returns; read callbacks are only ever called on the caller's
 * thread.
 *
 * The library never ends the process; it allocates nothing sized by a
 * header before the header's width x height has passed the pixel budget.
 */
#ifndef KORV6RN_H
#define KORV6RN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KORV6RN_VERSION_MAJOR 1
#define KORV6RN_VERSION_MINOR 0
#define KORV6RN_VERSION_PATCH 0
#define KORV6RN_VERSION_STRING "1.0.0"

/* 2^28 pixels: the budget when the options give none. */
#define KORV6RN_DEFAULT_PIXEL_BUDGET ((uint64_t)1 << 28)

/* "1.0.0": the version of the library loaded, which may be newer than
 * the header's KORV6RN_VERSION_STRING. */
const char* korv6rn_version(void);

typedef enum korv6rn_status {
  KORV6RN_OK = 0,
  KORV6RN_ERROR_ARGUMENT = 1,    /* a null pointer, a size of 0, rows past the end */
  KORV6RN_ERROR_READ = 2,        /* the input cannot be read */
  KORV6RN_ERROR_WRITE = 3,       /* the output cannot be written */
  KORV6RN_ERROR_FORMAT = 4,      /* not a picture of the format, or damaged */
  KORV6RN_ERROR_TOO_LARGE = 5,   /* beyond the pixel budget or the gathering limit */
  KORV6RN_ERROR_NO_MEMORY = 6,   /* memory ran out */
  KORV6RN_ERROR_UNSUPPORTED = 7, /* a kind of picture not read or written */
  KORV6RN_ERROR_CHANGED = 8      /* the input changed (was shortened) while it was read */
} korv6rn_status;

/* A short fixed text for a status ("the input cannot be read"). */
const char* korv6rn_status_text(korv6rn_status status);

typedef enum korv6rn_format {
  KORV6RN_FORMAT_6RN = 1,
  KORV6RN_FORMAT_TGA = 2 /* types 1, 2, 3, 9, 10, 11; 15, 16, 24, 32 bits; either origin */
} korv6rn_format;

/* ---- Reading ---- */

typedef struct korv6rn_reader korv6rn_reader;

typedef struct korv6rn_options {
  /* The most width x height opened (KORV6RN_ERROR_TOO_LARGE beyond);
   * 0: KORV6RN_DEFAULT_PIXEL_BUDGET. */
  uint64_t pixel_budget;
  /* The most bytes gathered into memory from an input that cannot seek;
   * 0: the largest file a picture of pixel_budget pixels can be. */
  uint64_t gather_limit;
} korv6rn_options;

/* Callbacks of an input. read gives up to count bytes, 0 at the end, -1
 * on an error. seek moves to offset from the start (0 done, else failed)
 * and size gives the input's length (0 done); without either, the input is
 * read to its end once and gathered into memory. */
typedef struct korv6rn_input {
  long (*read)(void* user, void* bytes, size_t count);
  int (*seek)(void* user, uint64_t offset);
  int (*size)(void* user, uint64_t* size);
} korv6rn_input;

/* Open a picture: the header is read and checked against the budget; a
 * 6RN's lines are found (the run records walked from the end) before the
 * call returns. options may be NULL. *reader is set whenever memory
 * allows, also on failure, so that korv6rn_reader_error tells why; close
 * it in every case. The bytes of korv6rn_open_memory stay the caller's and
 * must live as long as the reader; the descriptor of korv6rn_open_fd stays
 * open and the caller's (a regular file is read with pread, anything else
 * is gathered). */
korv6rn_status korv6rn_open_memory(const void* bytes, size_t size, korv6rn_format format,
                                   const korv6rn_options* options, korv6rn_reader** reader);
korv6rn_status korv6rn_open_fd(int fd, korv6rn_format format, const korv6rn_options* options,
                               korv6rn_reader** reader);
korv6rn_status korv6rn_open_input(const korv6rn_input* input, void* user, korv6rn_format format,
                                  const korv6rn_options* options, korv6rn_reader** reader);

typedef struct korv6rn_info {
  uint32_t width;
  uint32_t height;
  uint32_t format;       /* a korv6rn_format */
  uint32_t layout;       /* 6RN: 2 plain, 11 encoded; TGA: the image type */
  uint64_t file_size;    /* bytes of the input */
  uint64_t data_length;  /* 6RN: bytes after the 1024-byte header */
  uint64_t records;      /* encoded 6RN: whole 6-byte run records */
  uint64_t unused_bytes; /* 6RN: data bytes in front of the first line */
  uint64_t empty_runs;   /* encoded 6RN: runs of count 0 */
} korv6rn_info;

/* What the picture says about itself (width and height also after a
 * failed open, when the header was read). */
korv6rn_status korv6rn_get_info(const korv6rn_reader* reader, korv6rn_info* info);

/* From now on the rows come at width x height (each at most the picture's,
 * at least 1), every pixel the average of the area it covers. Only before
 * the first row is read. */
korv6rn_status korv6rn_set_output_size(korv6rn_reader* reader, uint32_t width, uint32_t height);

/* The size with its longer side at most `longest` pixels, the proportions
 * kept (each side at least 1); a picture already that small keeps its. */
void korv6rn_fit_within(uint32_t width, uint32_t height, uint32_t longest, uint32_t* fit_width,
                        uint32_t* fit_height);

/* The next `count` rows, top first, 3 bytes a pixel (red, green, blue),
 * row k at rgb + k * stride (stride at least 3 x the output width). */
korv6rn_status korv6rn_read_rows(korv6rn_reader* reader, uint8_t* rgb, size_t stride,
                                 uint32_t count);

/* Why the last call failed ("" when none did); valid until the next call
 * on the reader. */
const char* korv6rn_reader_error(const korv6rn_reader* reader);
void korv6rn_close(korv6rn_reader* reader);

/* ---- Writing ---- */

typedef struct korv6rn_writer korv6rn_writer;

typedef enum korv6rn_output_kind {
  KORV6RN_WRITE_6RN_ENCODED = 1,
  KORV6RN_WRITE_6RN_PLAIN = 2,
  KORV6RN_WRITE_TGA_24 = 3, /* uncompressed, top row first */
  KORV6RN_WRITE_TGA_32 = 4, /* the same with alpha 255 */
  /* Added to a TGA kind: bottom row first, as imgconv writes; the output
   * must be able to seek. */
  KORV6RN_TGA_BOTTOM_FIRST = 0x100
} korv6rn_output_kind;

/* Callbacks of an output. write takes all of count bytes (0 done, else
 * failed); seek, which may be NULL, moves to offset from the start. */
typedef struct korv6rn_output {
  int (*write)(void* user, const void* bytes, size_t count);
  int (*seek)(void* user, uint64_t offset);
} korv6rn_output;

/* Start a picture of width x height (each 1 to 65535) of `kind` (a
 * korv6rn_output_kind, maybe with KORV6RN_TGA_BOTTOM_FIRST); the header is
 * written at once. As with the readers, *writer is set also on failure.
 * korv6rn_create_memory keeps the output in the writer
 * (korv6rn_writer_bytes); the descriptor of korv6rn_create_fd stays the
 * caller's and is written from where it stands. */
korv6rn_status korv6rn_create_memory(int kind, uint32_t width, uint32_t height,
                                     korv6rn_writer** writer);
korv6rn_status korv6rn_create_fd(int fd, int kind, uint32_t width, uint32_t height,
                                 korv6rn_writer** writer);
korv6rn_status korv6rn_create_output(const korv6rn_output* output, void* user, int kind,
                                     uint32_t width, uint32_t height, korv6rn_writer** writer);

/* The next `count` rows, top first, 3 bytes a pixel (red, green, blue),
 * row k at rgb + k * stride. */
korv6rn_status korv6rn_write_rows(korv6rn_writer* writer, const uint8_t* rgb, size_t stride,
                                  uint32_t count);
/* After the last row: writes what is left. Fewer rows than the height is
 * KORV6RN_ERROR_ARGUMENT. */
korv6rn_status korv6rn_finish(korv6rn_writer* writer);
/* The output of korv6rn_create_memory so far; valid until the writer is
 * used again or closed. */
korv6rn_status korv6rn_writer_bytes(const korv6rn_writer* writer, const void** bytes, size_t* size);
const char* korv6rn_writer_error(const korv6rn_writer* writer);
void korv6rn_writer_close(korv6rn_writer* writer);

#ifdef __cplusplus
}
#endif

#endif /* KORV6RN_H */
