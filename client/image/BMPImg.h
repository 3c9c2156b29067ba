#pragma once
// BMPImg: the reader of Windows bitmap files behind every texture of the client.
//
// Accepted files: the 14-byte file header and the 40-byte info header (BmpFormat.h), 8 or more
// bits per pixel, uncompressed or 8-bit run-length encoded (Rle8.h). After a successful load
// pixels holds height rows, the top row of the picture first, each width × (bitsPerPixel / 8)
// bytes with nothing between rows, every pixel in the byte order of the file: a palette index at
// 8 bits, blue-green-red at 24, blue-green-red and a fourth byte at 32, the two stored bytes at
// 16. No colours are converted. Uncompressed files may be stored bottom-up (positive height) or
// top-down (negative height); GetHeight is positive either way. Run-length pixels that the data
// never reaches are 0.
//
// Result codes: ImageCodes.h. The object owns its buffers. fileData lives only during a load and
// is released at its successful end; a failed load leaves what it had read and allocated, and the
// next Load or the destructor releases it.
//
// One thread at a time may use an image.

#include "client/image/QuarnImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class BMPImg final : public QuarnImage {
  public:
    BMPImg() = default;
    ~BMPImg() override;
    BMPImg(const BMPImg&) = delete;
    BMPImg& operator=(const BMPImg&) = delete;

    int Load(const char* path) override;
    int GetBitsPerPixel() override;
    int GetWidth() override;
    int GetHeight() override;
    std::uint8_t* GetPixels() override;
    bool HalveSize() override;

    // Load from bytes already in memory: the same steps as Load after the file has been read,
    // over a copy of bytes[0, size). Returns the codes of Load; for tools and the fuzz target.
    int LoadFromMemory(const std::uint8_t* bytes, std::size_t size);

    // The compression code of the info header; after a load that returned IMG_UNSUPPORTED too,
    // when the headers could be read.
    std::uint32_t GetCompression() const { return compression; }

    // After a load of an image of 8 bits per pixel: 768 bytes, 256 entries of red, green, blue.
    // Null for deeper images and before a load. Owned by the image, lives until the next Load.
    const std::uint8_t* GetPalette() const { return palette.get(); }

  private:
    int DecodeFileData();
    int ReadWholeFile(const char* path);
    int ParseHeaders();
    int SizePixels();
    int CopyPixels(bool rowsTopDown);
    int DecodeRle8();
    void FlipRows();
    int BuildPalette();

    std::int64_t RowBytes() const;
    std::uint8_t FileByteOr0(std::size_t offset) const;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t compression = 0;
    std::int16_t bitsPerPixel = 0;
    std::uint16_t planes = 0;
    std::uint32_t dataOffset = 0;
    std::int32_t imageSize = 0;
    std::unique_ptr<std::uint8_t[]> pixels;
    std::unique_ptr<std::uint8_t[]> palette;
    std::unique_ptr<std::uint8_t[]> fileData;
    std::size_t fileSize = 0; // bytes held in fileData
};
