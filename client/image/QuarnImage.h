#pragma once
// The client's image interface: a picture loaded from a file into a plain pixel buffer with rows
// from top to bottom. BMPImg is its one implementation; the texture loader creates one per file,
// loads it, copies the pixels into a texture and destroys it.
//
// The operations are virtual in this order (destructor, Load, GetBitsPerPixel, GetWidth,
// GetHeight, GetPixels, HalveSize); keep the order when adding to the class.

#include "client/image/ImageCodes.h"

#include <cstdint>

class QuarnImage {
  public:
    virtual ~QuarnImage() = default;

    // Loads the file at path (a zero-terminated narrow string). Returns IMG_OK or one of the other
    // codes of ImageCodes.h. May be called again on the same object: each call first releases the
    // previous picture.
    virtual int Load(const char* path) = 0;

    // The accessors are meaningful only after Load returned IMG_OK.
    virtual int GetBitsPerPixel() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;

    // The first byte of the pixel buffer, or null before the first load. The image keeps owning the
    // buffer; it lives until the next Load, HalveSize or the destruction of the image.
    virtual std::uint8_t* GetPixels() = 0;

    // Halves both dimensions by averaging 2 x 2 blocks; false when the image is 1 x 1 already (or
    // holds no pixels), and then nothing changes.
    virtual bool HalveSize() = 0;

  protected:
    QuarnImage() = default;
    QuarnImage(const QuarnImage&) = default;
    QuarnImage& operator=(const QuarnImage&) = default;
};
