#pragma once
// JPEG files made with libjpeg for the image tests and the load-attack
// benchmark: a picture of one colour, baseline or progressive, and the same
// with its last scan repeated.

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace texturetest {

// A JPEG of one RGB colour: baseline, or progressive with libjpeg's usual ten
// scans.
inline std::vector<uint8_t> jpegBytes(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool progressive = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(w);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(w) * 3);
  for (int x = 0; x < w; ++x) row[size_t(x) * 3] = r, row[size_t(x) * 3 + 1] = g, row[size_t(x) * 3 + 2] = b;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&cinfo);
  free(out);
  return bytes;
}

// The JPEG with its last scan (its start-of-scan segment and the data after
// it) written `times` more times before the end-of-image marker. Empty when
// no scan ends at that marker.
inline std::vector<uint8_t> withLastScanRepeated(const std::vector<uint8_t>& jpeg, size_t times) {
  // Segment by segment from the start-of-image marker; a scan's data ends at
  // the first marker that is neither a stuffed 0xFF nor a restart marker.
  size_t lastScan = 0;
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xD9) {
    const size_t next = at + 2 + ((size_t(jpeg[at + 2]) << 8) | jpeg[at + 3]);
    if (jpeg[at + 1] != 0xDA) {
      at = next;
      continue;
    }
    lastScan = at;
    for (at = next; at + 1 < jpeg.size(); ++at) {
      const uint8_t marker = jpeg[at + 1];
      if (jpeg[at] == 0xFF && marker != 0x00 && (marker < 0xD0 || marker > 0xD7)) break;
    }
  }
  if (lastScan == 0 || at + 2 != jpeg.size()) return {};
  const size_t end = jpeg.size() - 2;  // the end-of-image marker
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + long(end));
  out.reserve(end + (end - lastScan) * times + 2);
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), jpeg.begin() + long(lastScan), jpeg.begin() + long(end));
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

}  // namespace texturetest
