#pragma once
// The 8-bit run-length decoder (BI_RLE8).
//
// The data is a sequence of two-byte codes, each starting at an even distance from the start of
// the data:
//   count n > 0, value v   a run: n copies of v
//   0, 0                   end of line: the next code starts the next row
//   0, 1                   end of bitmap
//   0, 2, dx, dy           delta: move dx bytes right and dy rows up
//   0, n >= 3, n bytes     absolute block: the n bytes as they stand, then a pad byte when n is
//                          odd
// Rows are decoded in the file's order, bottom row first, each rowBytes long. Bytes that a row
// codes beyond its end are dropped (common encoders code every row to an even width); bytes that
// the codes never reach keep the value the output buffer had.

#include <cstddef>
#include <cstdint>

// Decodes data[0, size) into out, rows × rowBytes bytes, row 0 first. Stops after the end of
// bitmap or as soon as the last row is full or a delta leaves the picture. Returns IMG_OK, or
// IMG_TRUNCATED when the data ends in the middle of a code or before either of those.
int DecodeRle8Rows(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                   std::int64_t rowBytes, std::int64_t rows);
