/* 6rn-to-ppm IN.6RN OUT.PPM: a 6RN picture as a PPM, with libkorv6rn. */
#include <fcntl.h>
#include <korv6rn.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  korv6rn_reader* reader = NULL;
  korv6rn_info info;
  unsigned char* row;
  uint32_t y;
  int fd = argc == 3 ? open(argv[1], O_RDONLY) : -1;
  FILE* out = fd >= 0 ? fopen(argv[2], "wb") : NULL;
  if (out == NULL) return fprintf(stderr, "usage: 6rn-to-ppm IN.6RN OUT.PPM\n"), 2;
  if (korv6rn_open_fd(fd, KORV6RN_FORMAT_6RN, NULL, &reader) != KORV6RN_OK) {
    return fprintf(stderr, "%s: %s\n", argv[1], korv6rn_reader_error(reader)), 1;
  }
  korv6rn_get_info(reader, &info);
  row = malloc((size_t)info.width * 3 + 1);
  fprintf(out, "P6\n%u %u\n255\n", (unsigned)info.width, (unsigned)info.height);
  for (y = 0; y < info.height; ++y) {
    if (row == NULL || korv6rn_read_rows(reader, row, (size_t)info.width * 3, 1) != KORV6RN_OK) {
      return fprintf(stderr, "%s: %s\n", argv[1], korv6rn_reader_error(reader)), 1;
    }
    fwrite(row, 3, info.width, out);
  }
  korv6rn_close(reader);
  int failed = ferror(out); /* a write that failed on the way, or the last one */
  return fclose(out) == 0 && !failed ? 0 : 1;
}
