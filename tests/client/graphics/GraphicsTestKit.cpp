// Shared pieces of the graphics tests: see GraphicsTestKit.h.
#include "tests/client/graphics/GraphicsTestKit.h"

#include <fstream>
#include <random>
#include <sstream>

namespace {

void Put16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

constexpr std::uint32_t FILE_HEADER_BYTES = 14;
constexpr std::uint32_t INFO_HEADER_BYTES = 40;

} // namespace

std::vector<std::uint8_t> MakeBmp(int width, int height, int bitsPerPixel,
                                  const std::vector<std::uint8_t>& topRowFirst) {
    auto pixelBytes = static_cast<std::uint32_t>(bitsPerPixel / 8);
    auto rowBytes = static_cast<std::uint32_t>(width) * pixelBytes;
    std::uint32_t paddedRow = (rowBytes + 3) / 4 * 4;
    std::uint32_t paletteBytes = bitsPerPixel == 8 ? 256 * 4 : 0;
    std::uint32_t dataOffset = FILE_HEADER_BYTES + INFO_HEADER_BYTES + paletteBytes;
    std::uint32_t imageBytes = paddedRow * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> bytes{'B', 'M'};
    Put32(bytes, dataOffset + imageBytes);
    Put32(bytes, 0);
    Put32(bytes, dataOffset);
    Put32(bytes, INFO_HEADER_BYTES);
    Put32(bytes, static_cast<std::uint32_t>(width));
    Put32(bytes, static_cast<std::uint32_t>(height)); // positive: rows stored bottom-up
    Put16(bytes, 1);
    Put16(bytes, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(bytes, 0); // uncompressed
    Put32(bytes, imageBytes);
    Put32(bytes, 2835);
    Put32(bytes, 2835);
    Put32(bytes, bitsPerPixel == 8 ? 256 : 0);
    Put32(bytes, 0);
    for (std::uint32_t i = 0; i < paletteBytes / 4; ++i) {
        Put32(bytes, 0x00FF0000); // blue 0, green 0, red 255
    }
    for (int row = height - 1; row >= 0; --row) {
        auto first = topRowFirst.begin() + static_cast<std::ptrdiff_t>(row) * rowBytes;
        bytes.insert(bytes.end(), first, first + rowBytes);
        bytes.insert(bytes.end(), paddedRow - rowBytes, 0);
    }
    return bytes;
}

ScratchFolder::ScratchFolder() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("graphics-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string ScratchFolder::Write(const std::string& relativePath,
                                 const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path file = path / relativePath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

InFolder::InFolder(const std::filesystem::path& folder)
    : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

InFolder::~InFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
}

GfxCall ExpectCall(GfxCallKind kind, std::vector<std::uint32_t> args) {
    GfxCall call;
    call.kind = kind;
    call.args = std::move(args);
    return call;
}

GfxCall ExpectTransform(GfxTransformState state, const Matrix& matrix) {
    GfxCall call = ExpectCall(GfxCallKind::SET_TRANSFORM, {static_cast<std::uint32_t>(state)});
    call.matrix = matrix;
    return call;
}

GfxCall ExpectRenderState(GfxRenderState state, std::uint32_t value) {
    return ExpectCall(GfxCallKind::SET_RENDER_STATE, {static_cast<std::uint32_t>(state), value});
}

GfxCall ExpectSetTexture(int textureSerial) {
    GfxCall call = ExpectCall(GfxCallKind::SET_TEXTURE, {0});
    call.texture = textureSerial;
    return call;
}

GfxCall ExpectDraw(const std::vector<float>& vertices) {
    GfxCall call =
        ExpectCall(GfxCallKind::DRAW_PRIMITIVE_UP,
                   {static_cast<std::uint32_t>(GfxPrimitiveType::PT_TRIANGLESTRIP), 2, 20});
    call.vertices = vertices;
    return call;
}

bool SameCall(const GfxCall& actual, const GfxCall& expected) {
    return actual.kind == expected.kind && actual.args == expected.args &&
           actual.texture == expected.texture && actual.matrix == expected.matrix &&
           actual.z == expected.z && actual.rectsGiven == expected.rectsGiven &&
           actual.vertices == expected.vertices;
}

std::string DescribeCalls(const std::vector<GfxCall>& actual,
                          const std::vector<GfxCall>& expected) {
    std::ostringstream text;
    std::size_t count = std::max(actual.size(), expected.size());
    for (std::size_t i = 0; i < count; ++i) {
        bool same = i < actual.size() && i < expected.size() && SameCall(actual[i], expected[i]);
        text << (same ? "   " : "!! ") << i << ": "
             << (i < actual.size() ? DescribeGfxCall(actual[i]) : "(none)") << "\n"
             << "      expected " << (i < expected.size() ? DescribeGfxCall(expected[i]) : "(none)")
             << "\n";
    }
    return text.str();
}

// Written out, not made with the transform code under test.
Matrix Translation(float x, float y) {
    return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
}

Matrix FixedViewMatrix() {
    return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -400, -300, -10, 1};
}
