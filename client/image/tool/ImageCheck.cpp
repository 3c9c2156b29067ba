// imagecheck: tells whether the client's BMP reader takes a picture, and why not.
//
//   imagecheck FILE...    one line per file, "FILE: ok, W x H, B-bit" or
//                         "FILE: not loaded: REASON (code N)"; exit 0 only when every file loaded
//   imagecheck            the same for the four pictures the client loads from the current
//                         directory, saying for each that fails what the client draws without it
//   imagecheck --raw FILE the decoded pixel buffer, exactly as GetPixels returns it, on standard
//                         output, and "CODE WIDTH HEIGHT BITS" (just "CODE" when the load failed)
//                         on standard error; exit 0 when loaded, else 1
// A wrong command line prints the usage to standard error and exits with 2.

#include "client/image/BMPImg.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int EXIT_USAGE = 2;

// Without a picture the client draws its quads untextured; without the glyph sheet it shows no
// words at all.
struct ClientPicture {
    const char* path;
    const char* whenFailed;
};

constexpr const char* UNTEXTURED = "; the client will draw its quads without a texture";

const ClientPicture CLIENT_PICTURES[] = {
    {"image/background.bmp", UNTEXTURED},
    {"image/blocks.bmp", UNTEXTURED},
    {"image/state.bmp", UNTEXTURED},
    {"image/font.bmp", "; the client will show no words"},
};

std::string Reason(int code, const BMPImg& image, int bitsPerPixel) {
    switch (code) {
    case IMG_OPEN_FAILED:
        return "the file cannot be opened";
    case IMG_NO_MEMORY:
        return "there is not enough memory";
    case IMG_BAD_HEADER:
        return "not a BMP file with a 40-byte info header";
    case IMG_TRUNCATED:
        return "the file ends before the data its headers describe";
    case IMG_BAD_SIZE:
        return "the width or height is out of range";
    case IMG_UNSUPPORTED:
        if (bitsPerPixel < 8) {
            return std::to_string(bitsPerPixel) + "-bit images are not supported";
        }
        return "compression " + std::to_string(image.GetCompression()) +
               " is not supported (only 0, uncompressed, and 1, 8-bit run-length)";
    default:
        return "unknown result";
    }
}

// Checks one file and prints its line; true when it loaded.
bool CheckFile(const char* path, const char* whenFailed) {
    BMPImg image;
    const int code = image.Load(path);
    if (code == IMG_OK) {
        std::printf("%s: ok, %d x %d, %d-bit\n", path, image.GetWidth(), image.GetHeight(),
                    image.GetBitsPerPixel());
        return true;
    }
    const std::string reason = Reason(code, image, image.GetBitsPerPixel());
    std::printf("%s: not loaded: %s (code %d)%s\n", path, reason.c_str(), code, whenFailed);
    return false;
}

int CheckFiles(int count, char** paths) {
    bool allLoaded = true;
    for (int i = 0; i < count; ++i) {
        allLoaded = CheckFile(paths[i], "") && allLoaded;
    }
    return allLoaded ? 0 : 1;
}

int CheckClientPictures() {
    bool allLoaded = true;
    for (const ClientPicture& picture : CLIENT_PICTURES) {
        allLoaded = CheckFile(picture.path, picture.whenFailed) && allLoaded;
    }
    return allLoaded ? 0 : 1;
}

int WriteRaw(const char* path) {
    BMPImg image;
    const int code = image.Load(path);
    if (code != IMG_OK) {
        std::fprintf(stderr, "%d\n", code);
        return 1;
    }
    const auto bytes = static_cast<std::size_t>(image.GetWidth()) *
                       static_cast<std::size_t>(image.GetHeight()) *
                       static_cast<std::size_t>(image.GetBitsPerPixel() / 8);
    const bool written =
        std::fwrite(image.GetPixels(), 1, bytes, stdout) == bytes && std::fflush(stdout) == 0;
    std::fprintf(stderr, "%d %d %d %d\n", code, image.GetWidth(), image.GetHeight(),
                 image.GetBitsPerPixel());
    return written ? 0 : 1;
}

int Usage() {
    std::fputs("usage: imagecheck [FILE...]\n"
               "       imagecheck --raw FILE\n"
               "Without FILE, checks image/background.bmp, image/blocks.bmp, image/state.bmp\n"
               "and image/font.bmp.\n",
               stderr);
    return EXIT_USAGE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        return CheckClientPictures();
    }
    if (std::strcmp(argv[1], "--raw") == 0) {
        return argc == 3 ? WriteRaw(argv[2]) : Usage();
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        return Usage();
    }
    return CheckFiles(argc - 1, argv + 1);
}
