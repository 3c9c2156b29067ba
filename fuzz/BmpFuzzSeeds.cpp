// Writes the seed corpus of bmp_fuzzer into the folder given as its argument: one small file of
// each form the reader accepts, and a few that it refuses.
//   bmp_fuzz_seeds FOLDER

#include "tests/support/BmpWriter.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

Bytes WithHeader(BmpHeaders headers, const Bytes& table, const Bytes& data) {
    return MakeBmp(headers, table, data);
}

// Hand-made codes for a picture 7 wide and 4 high. The literal blocks hold 3 and 4 pixels, since
// RLE8 pads only odd lengths. The skip of 2 right and 1 down passes over pixels that no code sets.
Bytes Rle8Seed() {
    const Bytes codes = Rle8Codes()
                            .Run(3, 1)
                            .Absolute({2, 3, 4})
                            .EndOfLine()
                            .Delta(2, 1)
                            .Run(9, 5)
                            .EndOfLine()
                            .Absolute({6, 7, 8, 9})
                            .EndOfBitmap()
                            .Data();
    return MakeRle8Bmp(7, 4, codes);
}

std::vector<std::pair<std::string, Bytes>> Seeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    for (const int bits : {8, 16, 24, 32}) {
        const std::string name = std::to_string(bits) + "bit";
        // At a width of 5 the rows need padding to a multiple of 4 bytes, except at 32 bits: 5
        // bytes become 8, 10 become 12, 15 become 16. A width of 4 needs none.
        seeds.emplace_back(name + "_5x3.bmp", MakeUncompressedBmp(PatternPicture(5, 3, bits)));
        seeds.emplace_back(name + "_4x2_topdown.bmp",
                           MakeUncompressedBmp(PatternPicture(4, 2, bits), true));
    }
    seeds.emplace_back("8bit_short_table.bmp",
                       MakeUncompressedBmp(PatternPicture(3, 1, 8), false, 2));
    seeds.emplace_back("rle8.bmp", Rle8Seed());
    seeds.emplace_back("rle8_encoded.bmp", MakeRle8Bmp(9, 5, EncodeRle8(PatternPicture(9, 5, 8))));
    // A seed to be refused: BmpFuzzer aborts when a loaded picture has fewer than 8 bits per
    // pixel.
    BmpHeaders fourBit;
    fourBit.width = 4;
    fourBit.height = 4;
    fourBit.bitsPerPixel = 4;
    seeds.emplace_back("4bit.bmp", WithHeader(fourBit, ColourTable(16), Bytes(8, 0x21)));
    BmpHeaders bigger;
    bigger.width = 2;
    bigger.height = 2;
    bigger.bitsPerPixel = 24;
    bigger.infoSize = 108;
    // The 68 bytes passed as the table fill the info header from the basic 40 bytes up to 108. The
    // pixels take 16 bytes: 2 rows of 6, each padded to 8.
    seeds.emplace_back("header108.bmp", WithHeader(bigger, Bytes(68, 0), Bytes(16, 3)));
    return seeds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bmp_fuzz_seeds FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    // Ends at the first failed write with status 1; files written before it stay in the folder.
    for (const auto& [name, bytes] : Seeds()) {
        if (!WriteBytes(folder / name, bytes)) {
            std::fprintf(stderr, "bmp_fuzz_seeds: cannot write %s\n",
                         (folder / name).string().c_str());
            return 1;
        }
    }
    return 0;
}
