#pragma once
// The result codes of QuarnImage::Load. Each code is its own bit; 1 alone means success, and
// callers test for exactly IMG_OK.
//
//   1   IMG_OK          the image is loaded.
//   2   IMG_OPEN_FAILED the file cannot be opened for reading, or there is no file data to parse.
//   4   IMG_NO_MEMORY   a buffer (file data, pixels or palette) cannot be allocated.
//   8   IMG_BAD_HEADER  the file does not begin with "BM", or the info header's size field is not
//                       40 (so the 108- and 124-byte headers and the 12-byte OS/2 header are
//                       refused here).
//   16  IMG_TRUNCATED   the file ends before the data its headers describe: it is shorter than the
//                       14-byte file header plus the 40-byte info header, its pixel data starts at
//                       or beyond its end, uncompressed rows run past its end, or run-length data
//                       runs out before its end-of-bitmap code while the picture is not yet full.
//                       A colour table cut short is not an error: the missing entries read as 0.
//   32  IMG_BAD_SIZE    the dimensions make no picture: a width of 0 or less, a height of 0, a
//                       pixel buffer above IMG_MAX_PIXEL_BYTES (or one whose size would not even
//                       fit in 64 bits), or a negative (top-down) height with run-length data,
//                       which the format forbids.
//   64  IMG_UNSUPPORTED fewer than 8 bits per pixel, or a compression code other than 0
//                       (uncompressed) and 1 (8-bit run-length).
//
// When several apply, the first check that fails gives the code, in this order: open and read
// (2, 4); "BM" and the info header's size field (8), each as far as the file holds it; the length
// of both headers (16); bits per pixel (64); compression (64); dimensions (32); pixel data within
// the file (16).

#include <cstdint>

constexpr int IMG_OK = 1;
constexpr int IMG_OPEN_FAILED = 2;
constexpr int IMG_NO_MEMORY = 4;
constexpr int IMG_BAD_HEADER = 8;
constexpr int IMG_TRUNCATED = 16;
constexpr int IMG_BAD_SIZE = 32;
constexpr int IMG_UNSUPPORTED = 64;

// The largest pixel buffer a load allocates: 256 MiB, far above any picture the client draws and
// small enough that a hostile header cannot make the reader claim the machine's memory.
constexpr std::int64_t IMG_MAX_PIXEL_BYTES = std::int64_t{256} * 1024 * 1024;
