/* The floor of a conversion: the least a program must do to write the
 * same bytes as 6rntool. It reads the input in pieces of about 1 MB of
 * whole rows, from the last row to the first, turns each row with the
 * tightest loop that gives the same output, and writes that in 1 MB
 * writes: no image store, no 60000-byte pieces, no checks beyond its own.
 *
 *   korv-conversion-floor plain|encode IN.tga OUT.6rn
 *   korv-conversion-floor decode IN.6rn OUT.tga     (a plain 6RN, 32-bit TGA)
 *
 * The TGA is an uncompressed 24- or 32-bit one with its first row at the
 * bottom, as the benchmarks make them. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kChunk = 1 << 20, kSixRnHeader = 1024, kTgaHeader = 18 };

static int inputFd, outputFd;
static unsigned char* rows;    /* the input rows of the current read, and a word beyond */
/* The header and the rows in front of the next 1 MB write (so each write
 * starts at a megabyte boundary), and room for one row's output beyond. */
static unsigned char output[kChunk + kSixRnHeader + 6 * 65535];
static size_t outputFill;

static void Fail(const char* what) {
  perror(what);
  exit(1);
}

static void Refuse(void) {
  fprintf(stderr, "input shorter than its header says\n");
  exit(1);
}

static void ReadAt(void* to, size_t count, off_t at) {
  if (pread(inputFd, to, count, at) != (ssize_t)count) Refuse();
}

static void WriteOut(size_t count) {
  if (write(outputFd, output, count) != (ssize_t)count) Fail("write");
}

/* After each row: a whole chunk goes out, the rest moves to the front. */
static void ChunkOut(void) {
  if (outputFill >= kChunk) {
    WriteOut(kChunk);
    outputFill -= kChunk;
    memmove(output, output + kChunk, outputFill);
  }
}

static uint32_t Load(const unsigned char* p) {
  uint32_t word;
  memcpy(&word, p, 4);
  return word;
}

/* Rows of `rowBytes` at `dataStart`, the last first, a megabyte of them a
 * read; `perRow` turns one and returns the bytes it put at `to`. */
static void EachRowLastFirst(off_t dataStart, size_t rowBytes, unsigned count,
                             size_t (*perRow)(const unsigned char* row, unsigned char* to)) {
  const unsigned batch = rowBytes >= kChunk ? 1 : (unsigned)(kChunk / rowBytes);
  rows = malloc((size_t)batch * rowBytes + 4);
  for (unsigned end = count; end > 0;) {
    const unsigned first = end > batch ? end - batch : 0;
    ReadAt(rows, (size_t)(end - first) * rowBytes, dataStart + (off_t)first * (off_t)rowBytes);
    for (unsigned r = end; r-- > first;) {
      outputFill += perRow(rows + (size_t)(r - first) * rowBytes, output + outputFill);
      ChunkOut();
    }
    end = first;
  }
}

static unsigned width, pixelBytes;

static size_t PlainRow(const unsigned char* row, unsigned char* to) {
  for (unsigned x = 0; x < width; ++x) {
    const uint32_t bgr = Load(row + (size_t)x * pixelBytes) & 0xFFFFFF;
    const uint32_t rgba = (__builtin_bswap32(bgr) >> 8) | 0xFF000000u;
    memcpy(to + 4 * (size_t)x, &rgba, 4);
  }
  return 4 * (size_t)width;
}

/* The record of the run so far is stored at every pixel and kept where
 * the colour changes, without a branch on the picture: a photograph
 * changes colour every pixel or two. */
static size_t EncodedRow(const unsigned char* row, unsigned char* to) {
  size_t fill = 0;
  uint32_t colour = Load(row) & 0xFFFFFF;
  unsigned runStart = 0;
  for (unsigned x = 1; x <= width; ++x) {
    const uint32_t pixel = x < width ? Load(row + (size_t)x * pixelBytes) & 0xFFFFFF : 0xFF000000u;
    const uint32_t rgba = (__builtin_bswap32(colour) >> 8) | 0xFF000000u;
    const uint16_t count = (uint16_t)(x - runStart);
    memcpy(to + fill, &rgba, 4);
    memcpy(to + fill + 4, &count, 2);
    const uint32_t changed = 0u - (uint32_t)(pixel != colour);
    fill += 6 & changed;
    runStart ^= (runStart ^ x) & changed;
    colour = pixel;
  }
  return fill;
}

static size_t TgaRow(const unsigned char* line, unsigned char* to) {
  for (unsigned x = 0; x < width; ++x) {
    const uint32_t rgba = Load(line + 4 * (size_t)x);
    const uint32_t bgra = (rgba & 0xFF00FF00u) | (rgba & 0xFFu) << 16 | (rgba >> 16 & 0xFFu);
    memcpy(to + 4 * (size_t)x, &bgra, 4);
  }
  return 4 * (size_t)width;
}

static void FromTga(int encoded) {
  unsigned char h[kTgaHeader];
  ReadAt(h, kTgaHeader, 0);
  width = h[12] | h[13] << 8;
  const unsigned height = h[14] | h[15] << 8;
  pixelBytes = h[16] / 8;
  if (pixelBytes != 3 && pixelBytes != 4) Refuse();
  unsigned char header[kSixRnHeader] = {0x80, 0xE8, 0, 0, 0x02};
  header[160] = (unsigned char)height;
  header[161] = (unsigned char)(height >> 8);
  header[162] = (unsigned char)width;
  header[163] = (unsigned char)(width >> 8);
  header[168] = encoded ? 11 : 2;
  memcpy(output, header, kSixRnHeader);
  outputFill = kSixRnHeader;
  EachRowLastFirst(kTgaHeader + h[0], (size_t)width * pixelBytes, height,
                   encoded ? EncodedRow : PlainRow);
}

static void PlainToTga(void) {
  unsigned char header[kSixRnHeader];
  ReadAt(header, kSixRnHeader, 0);
  const unsigned height = header[160] | header[161] << 8;
  width = header[162] | header[163] << 8;
  unsigned char h[kTgaHeader] = {0, 0, 2};
  h[12] = (unsigned char)width;
  h[13] = (unsigned char)(width >> 8);
  h[14] = (unsigned char)height;
  h[15] = (unsigned char)(height >> 8);
  h[16] = 32;
  h[17] = 8;
  memcpy(output, h, kTgaHeader);
  outputFill = kTgaHeader;
  EachRowLastFirst(kSixRnHeader, 4 * (size_t)width, height, TgaRow);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s plain|encode|decode IN OUT\n", argv[0]);
    return 2;
  }
  inputFd = open(argv[2], O_RDONLY);
  if (inputFd < 0) Fail(argv[2]);
  outputFd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (outputFd < 0) Fail(argv[3]);
  if (strcmp(argv[1], "decode") == 0) {
    PlainToTga();
  } else {
    FromTga(strcmp(argv[1], "encode") == 0);
  }
  WriteOut(outputFill);
  if (close(outputFd) != 0) Fail(argv[3]);
  return 0;
}
