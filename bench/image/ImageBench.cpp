// Load times of the BMP reader against a plain read of the same file into memory.
//
// Figures: BM_PlainRead and BM_LoadUncompressed24 read the same 1024 x 1024 24-bit file (3 MiB);
// the goal is a load that costs at most twice the plain read, and the ratio is printed at the end.
// A load is one read plus one copy of the pixels, so the ratio is about 2 when both sides pay the
// same for fresh memory. BM_ReloadUncompressed24 loads into one image again and again;
// BM_LoadRle8 loads a 1024 x 1024 run-length file of a picture with runs and detail.

#include "client/image/BMPImg.h"
#include "tests/support/BmpWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr int SIDE = 1024;

std::filesystem::path BenchFile(const char* name) {
    return std::filesystem::temp_directory_path() / name;
}

const std::string& Uncompressed24Path() {
    static const std::string PATH = [] {
        const std::filesystem::path file = BenchFile("image_bench_24.bmp");
        WriteBytes(file, MakeUncompressedBmp(PatternPicture(SIDE, SIDE, 24)));
        return file.string();
    }();
    return PATH;
}

// Bands of flat colour broken by stretches of detail, as in a drawn picture.
Picture BandedPicture() {
    Picture picture{SIDE, SIDE, 8, {}};
    picture.pixels.resize(static_cast<std::size_t>(SIDE) * SIDE);
    for (std::size_t y = 0; y < SIDE; ++y) {
        for (std::size_t x = 0; x < SIDE; ++x) {
            const bool detail = (x / 64 + y / 32) % 4 == 0;
            const std::size_t value = detail ? x * 7 + y * 3 : x / 48 + y / 16;
            picture.pixels[y * SIDE + x] = static_cast<std::uint8_t>(value);
        }
    }
    return picture;
}

const std::string& Rle8Path() {
    static const std::string PATH = [] {
        const std::filesystem::path file = BenchFile("image_bench_rle8.bmp");
        WriteBytes(file, MakeRle8Bmp(SIDE, SIDE, EncodeRle8(BandedPicture())));
        return file.string();
    }();
    return PATH;
}

// What the reader's own file step does, and nothing more: open, size, allocate, one read.
void BM_PlainRead(benchmark::State& state) {
    const std::string& path = Uncompressed24Path();
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        file.seekg(0, std::ios::end);
        const auto size = static_cast<std::size_t>(file.tellg());
        file.seekg(0, std::ios::beg);
        std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]);
        file.read(bytes.get(), static_cast<std::streamsize>(size));
        benchmark::DoNotOptimize(bytes.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void LoadFile(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        BMPImg image;
        if (image.Load(path.c_str()) != IMG_OK) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(image.GetPixels());
        benchmark::ClobberMemory();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_LoadUncompressed24(benchmark::State& state) {
    LoadFile(state, Uncompressed24Path());
}

void BM_LoadRle8(benchmark::State& state) {
    LoadFile(state, Rle8Path());
}

// One image loaded again and again, as a tool checking many files would use it.
void BM_ReloadUncompressed24(benchmark::State& state) {
    const std::string& path = Uncompressed24Path();
    BMPImg image;
    for (auto _ : state) {
        if (image.Load(path.c_str()) != IMG_OK) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(image.GetPixels());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadUncompressed24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReloadUncompressed24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadRle8)->Unit(benchmark::kMicrosecond);

// Prints as the console does and keeps each benchmark's real time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto read = reporter.times.find("BM_PlainRead");
    const auto load = reporter.times.find("BM_LoadUncompressed24");
    if (read != reporter.times.end() && load != reporter.times.end() && read->second > 0) {
        std::printf("24-bit %d x %d load / plain read: %.2f (goal: at most 2)\n", SIDE, SIDE,
                    load->second / read->second);
        // The plain read reuses one buffer; a load holds two at once, and an allocator that
        // hands their pages back to the system after each load makes every load fault them in
        // again. Compare in one regime when the ratio is far above 2.
        std::printf("note: both sides must run with the same memory regime; with glibc, "
                    "GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:"
                    "glibc.malloc.trim_threshold=536870912 keeps the pages of both\n");
    }
    std::error_code error;
    std::filesystem::remove(BenchFile("image_bench_24.bmp"), error);
    std::filesystem::remove(BenchFile("image_bench_rle8.bmp"), error);
    benchmark::Shutdown();
    return 0;
}
