/* libkorv6rn from C: the public header alone, compiled as C99. */
#include <stdio.h>
#include <string.h>

#include "korv6rn.h"

static int failures = 0;

/* A failed check is printed and counted, and the test goes on. The do-while makes the macro one
   statement, so it can stand wherever a call could. */
#define CHECK(condition)                                              \
  do {                                                                \
    if (!(condition)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

/* Enumerators, because C99 wants constant expressions for the size of a static array, which a
   const int is not. */
enum { kWidth = 7, kHeight = 4 };

static unsigned char picture[kHeight][kWidth * 3];

/* A source that only reads: the library gathers it. */
struct Bytes {
  const unsigned char* bytes;
  size_t size, at;
};

/* Gives what is left, at most `count` bytes, and 0 once all are read, which tells the library that
   the input has ended. `at` never passes `size`, so the subtraction cannot wrap. */
static long ReadBytes(void* user, void* to, size_t count) {
  struct Bytes* b = (struct Bytes*)user;
  size_t n = b->size - b->at < count ? b->size - b->at : count;
  memcpy(to, b->bytes + b->at, n);
  b->at += n;
  return (long)n;
}

/* An output into a fixed buffer, which can seek. */
struct Buffer {
  unsigned char bytes[4096];
  size_t at, size;
};

static int WriteBuffer(void* user, const void* bytes, size_t count) {
  struct Buffer* b = (struct Buffer*)user;
  /* An output that would overrun the buffer is refused, which the library sees as a failed write. */
  if (b->at + count > sizeof b->bytes) return -1;
  memcpy(b->bytes + b->at, bytes, count);
  b->at += count;
  /* The size is the furthest byte written, not the position: after a seek back, `at` alone would
     give too short a file. */
  if (b->at > b->size) b->size = b->at;
  return 0;
}

static int SeekBuffer(void* user, uint64_t offset) {
  struct Buffer* b = (struct Buffer*)user;
  b->at = (size_t)offset;
  return 0;
}

/* Writes the picture as `kind` into memory; *file stays the writer's. */
static korv6rn_writer* Written(int kind, const void** file, size_t* size) {
  /* The writer is returned still open because the bytes belong to it; the caller closes it once
     `file` is no longer needed. */
  korv6rn_writer* writer = NULL;
  CHECK(korv6rn_create_memory(kind, kWidth, kHeight, &writer) == KORV6RN_OK);
  CHECK(korv6rn_write_rows(writer, picture[0], sizeof picture[0], kHeight) == KORV6RN_OK);
  CHECK(korv6rn_finish(writer) == KORV6RN_OK);
  CHECK(korv6rn_writer_bytes(writer, file, size) == KORV6RN_OK);
  return writer;
}

/* Reads the reader to its end, so it needs one that has given no rows yet. */
static void ExpectPicture(korv6rn_reader* reader) {
  unsigned char rows[kHeight][kWidth * 3];
  korv6rn_info info;
  CHECK(korv6rn_get_info(reader, &info) == KORV6RN_OK);
  CHECK(info.width == kWidth && info.height == kHeight);
  CHECK(korv6rn_read_rows(reader, rows[0], sizeof rows[0], kHeight) == KORV6RN_OK);
  CHECK(memcmp(rows, picture, sizeof picture) == 0);
  /* All four rows are used up, so asking for a fifth must be refused. */
  CHECK(korv6rn_read_rows(reader, rows[0], sizeof rows[0], 1) == KORV6RN_ERROR_ARGUMENT);
}

int main(void) {
  const int kinds[] = {KORV6RN_WRITE_6RN_ENCODED, KORV6RN_WRITE_6RN_PLAIN, KORV6RN_WRITE_TGA_24,
                       KORV6RN_WRITE_TGA_32 | KORV6RN_TGA_BOTTOM_FIRST};
  const void* file = NULL;
  size_t size = 0, k;
  int x, y;
  korv6rn_reader* reader = NULL;
  korv6rn_writer* writer;
  korv6rn_options options;
  korv6rn_info info;
  korv6rn_input sequential;
  korv6rn_output output;
  struct Bytes bytes;
  static struct Buffer buffer;
  unsigned char small[3];
  uint32_t fitWidth = 0, fitHeight = 0;

  for (y = 0; y < kHeight; ++y) {
    /* The first three pixels of every row are 40 throughout and the rest follow x * y, at most 60.
       Row 0 thus has two runs, of 3 and 4 pixels, and each other row one run of 3 and four single
       pixels. From row 1 on the three colours of those pixels differ, so swapped channels would
       show. */
    for (x = 0; x < kWidth * 3; ++x) picture[y][x] = (unsigned char)(x < 9 ? 40 : x * y);
  }
  CHECK(strcmp(korv6rn_version(), KORV6RN_VERSION_STRING) == 0);
  CHECK(strcmp(korv6rn_status_text(KORV6RN_ERROR_FORMAT),
               "not a picture of the format, or damaged") == 0);

  /* Every kind written reads back as the picture. */
  for (k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
    /* This relies on both 6RN kinds being numbered no higher than the plain one, and the TGA kinds
       above it. */
    korv6rn_format format =
        kinds[k] <= KORV6RN_WRITE_6RN_PLAIN ? KORV6RN_FORMAT_6RN : KORV6RN_FORMAT_TGA;
    writer = Written(kinds[k], &file, &size);
    CHECK(korv6rn_open_memory(file, size, format, NULL, &reader) == KORV6RN_OK);
    ExpectPicture(reader);
    /* The reader is closed first, as the bytes it was opened on are the writer's. */
    korv6rn_close(reader);
    korv6rn_writer_close(writer);
  }

  /* Written through callbacks: bottom first only where they seek. */
  output.write = WriteBuffer;
  output.seek = SeekBuffer;
  /* The same picture made in memory is the pattern that the callback output must match byte for
     byte. */
  writer = Written(KORV6RN_WRITE_TGA_24 | KORV6RN_TGA_BOTTOM_FIRST, &file, &size);
  {
    korv6rn_writer* through = NULL;
    CHECK(korv6rn_create_output(&output, &buffer, KORV6RN_WRITE_TGA_24 | KORV6RN_TGA_BOTTOM_FIRST,
                                kWidth, kHeight, &through) == KORV6RN_OK);
    CHECK(korv6rn_write_rows(through, picture[0], sizeof picture[0], kHeight) == KORV6RN_OK);
    CHECK(korv6rn_finish(through) == KORV6RN_OK);
    CHECK(buffer.size == size && memcmp(buffer.bytes, file, size) == 0);
    korv6rn_writer_close(through);
    output.seek = NULL;
    CHECK(korv6rn_create_output(&output, &buffer, KORV6RN_WRITE_TGA_24 | KORV6RN_TGA_BOTTOM_FIRST,
                                kWidth, kHeight, &through) == KORV6RN_ERROR_ARGUMENT);
    /* A refused create still leaves a writer, which holds the message and has to be closed like
       any other. */
    CHECK(strcmp(korv6rn_writer_error(through),
                 "a bottom-first TGA needs an output that can seek") == 0);
    korv6rn_writer_close(through);
  }
  korv6rn_writer_close(writer);

  /* Read through callbacks that cannot seek; refused beyond the budget. */
  writer = Written(KORV6RN_WRITE_6RN_ENCODED, &file, &size);
  bytes.bytes = (const unsigned char*)file;
  bytes.size = size;
  bytes.at = 0;
  sequential.read = ReadBytes;
  sequential.seek = NULL;
  sequential.size = NULL;
  CHECK(korv6rn_open_input(&sequential, &bytes, KORV6RN_FORMAT_6RN, NULL, &reader) == KORV6RN_OK);
  ExpectPicture(reader);
  korv6rn_close(reader);
  /* The picture has 28 pixels, so a budget of 27 is the largest that must refuse it. Both fields
     are set because `options` starts out uninitialised. */
  options.pixel_budget = kWidth * kHeight - 1;
  options.gather_limit = 0;
  CHECK(korv6rn_open_memory(file, size, KORV6RN_FORMAT_6RN, &options, &reader) ==
        KORV6RN_ERROR_TOO_LARGE);
  CHECK(strcmp(korv6rn_reader_error(reader),
               "the picture is 7 x 4, more than the 27 pixels allowed") == 0);
  CHECK(korv6rn_get_info(reader, &info) == KORV6RN_OK); /* the header's facts all the same */
  CHECK(info.width == kWidth && info.height == kHeight && info.layout == 11);
  korv6rn_close(reader);

  /* A damaged file is named; the whole picture shrunk to one pixel. */
  CHECK(korv6rn_open_memory(file, 1024 + 3 * 6, KORV6RN_FORMAT_6RN, NULL, &reader) ==
        KORV6RN_ERROR_FORMAT);
  CHECK(strcmp(korv6rn_reader_error(reader), "3 records cannot make 4 lines") == 0);
  korv6rn_close(reader);
  /* Scaled to a width of 1, the height would be 4/7 of a pixel; the result must still be 1. */
  korv6rn_fit_within(kWidth, kHeight, 1, &fitWidth, &fitHeight);
  CHECK(fitWidth == 1 && fitHeight == 1);
  CHECK(korv6rn_open_memory(file, size, KORV6RN_FORMAT_6RN, NULL, &reader) == KORV6RN_OK);
  CHECK(korv6rn_set_output_size(reader, 1, 1) == KORV6RN_OK);
  CHECK(korv6rn_read_rows(reader, small, 3, 1) == KORV6RN_OK);
  /* The twelve pixels of 40 add 480 to each channel. The others add 324 to red, 348 to green and
     372 to blue, so the sums 804, 828 and 852 over 28 pixels give 28.7, 29.6 and 30.4. */
  CHECK(small[0] == 29 && small[1] == 30 && small[2] == 30); /* the averages, rounded */
  korv6rn_close(reader);
  korv6rn_writer_close(writer);

  if (failures == 0) printf("libkorv6rn from C: all checks passed\n");
  /* The exit code is what tells a test runner of failed checks. */
  return failures == 0 ? 0 : 1;
}
