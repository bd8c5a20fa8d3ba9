# Turns an uncompressed PSF console font (PSF1 or PSF2, 256 glyphs 8 pixels
# wide and ROWS high, 8 unless given) into the C++ source of NAME
# (kCp437Glyphs unless given), declared in HEADER (font8x8.h unless given).
# Usage: cmake -DPSF=font.psf -DOUT=font8x8.cpp [-DROWS=16 -DNAME=... -DHEADER=...]
#        -P make_font_source.cmake
if(NOT DEFINED ROWS)
  set(ROWS 8)
endif()
if(NOT DEFINED NAME)
  set(NAME kCp437Glyphs)
endif()
if(NOT DEFINED HEADER)
  set(HEADER font8x8.h)
endif()
math(EXPR lastRow "${ROWS} - 1")
file(READ "${PSF}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")

function(byte_at offset out)
  math(EXPR at "${offset} * 2")
  string(SUBSTRING "${hex}" ${at} 2 b)
  math(EXPR value "0x${b}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

function(le32_at offset out)
  set(value 0)
  foreach(i 3 2 1 0)
    math(EXPR at "${offset} + ${i}")
    byte_at(${at} b)
    math(EXPR value "${value} * 256 + ${b}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

string(SUBSTRING "${hex}" 0 4 magic1)
string(SUBSTRING "${hex}" 0 8 magic2)
if(magic1 STREQUAL "3604")
  byte_at(2 mode)
  byte_at(3 charSize)
  math(EXPR has512 "${mode} & 1")
  if(has512 OR NOT charSize EQUAL ROWS)
    message(FATAL_ERROR "${PSF}: expected 256 glyphs of ${ROWS} bytes")
  endif()
  set(glyphStart 4)
elseif(magic2 STREQUAL "72b54a86")
  le32_at(8 headerSize)
  le32_at(16 glyphCount)
  le32_at(20 charSize)
  le32_at(24 height)
  le32_at(28 width)
  if(glyphCount LESS 256 OR NOT charSize EQUAL ROWS OR NOT height EQUAL ROWS OR NOT width EQUAL 8)
    message(FATAL_ERROR "${PSF}: expected at least 256 glyphs of 8x${ROWS}")
  endif()
  set(glyphStart ${headerSize})
else()
  message(FATAL_ERROR "${PSF}: not a PSF font")
endif()

math(EXPR needed "${glyphStart} + 256 * ${ROWS}")
if(size LESS needed)
  message(FATAL_ERROR "${PSF}: file too short for 256 glyphs")
endif()

set(body "")
foreach(glyph RANGE 255)
  set(row "    {")
  foreach(line RANGE ${lastRow})
    math(EXPR at "${glyphStart} + ${glyph} * ${ROWS} + ${line}")
    byte_at(${at} b)
    math(EXPR b "${b}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND row "${b}, ")
  endforeach()
  string(APPEND body "${row}},\n")
endforeach()

file(WRITE "${OUT}" "// Generated from ${PSF} by make_font_source.cmake; do not edit.
#include \"pc/gx/${HEADER}\"

namespace pc::gx {

const std::array<std::array<uint8_t, ${ROWS}>, 256> ${NAME} = {{
${body}}};

}  // namespace pc::gx
")
