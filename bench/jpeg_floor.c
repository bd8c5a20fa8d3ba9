/* The floor of JPEG in: what a program that only decodes does, as a
 * decoder's own tool writing a TGA would. libjpeg decodes the picture
 * into rows of blue, green and red, which are written bottom row first
 * as an uncompressed 24-bit TGA, the whole picture held (as such a tool
 * holds it to turn it).
 *
 *   korv-jpeg-floor IN.jpg OUT.tga */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: korv-jpeg-floor IN.jpg OUT.tga\n");
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  if (in == NULL) {
    perror(argv[1]);
    return 1;
  }
  struct jpeg_decompress_struct info;
  struct jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, in);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  const size_t width = info.output_width, height = info.output_height, rowBytes = width * 3;
  unsigned char* picture = malloc(rowBytes * height);
  if (picture == NULL) return 1;
  while (info.output_scanline < height) {
    JSAMPROW row = picture + (height - 1 - info.output_scanline) * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  fclose(in);
  unsigned char header[18] = {0, 0, 2};
  header[12] = (unsigned char)width, header[13] = (unsigned char)(width >> 8);
  header[14] = (unsigned char)height, header[15] = (unsigned char)(height >> 8);
  header[16] = 24;
  FILE* out = fopen(argv[2], "wb");
  if (out == NULL || fwrite(header, 1, 18, out) != 18 ||
      fwrite(picture, 1, rowBytes * height, out) != rowBytes * height || fclose(out) != 0) {
    perror(argv[2]);
    return 1;
  }
  free(picture);
  return 0;
}
