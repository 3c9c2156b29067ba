// CPU-side fixed-function vertex transform for the SDL graphics device.
#include "platform/sdl/SdlGeometry.h"

#include <cstring>

namespace {

struct ClipVertex {
    float x, y, z, w;
    float u, v;
};

ClipVertex ReadVertex(const Matrix& m, const std::uint8_t* data, bool hasTexCoords) {
    float in[5] = {0, 0, 0, 0, 0};
    std::memcpy(in, data, (hasTexCoords ? 5 : 3) * sizeof(float));
    float x = in[0];
    float y = in[1];
    float z = in[2];
    ClipVertex out;
    out.x = x * m._11 + y * m._21 + z * m._31 + m._41;
    out.y = x * m._12 + y * m._22 + z * m._32 + m._42;
    out.z = x * m._13 + y * m._23 + z * m._33 + m._43;
    out.w = x * m._14 + y * m._24 + z * m._34 + m._44;
    out.u = in[3];
    out.v = in[4];
    return out;
}

// Half a pixel to the centres, less a sixty-fourth: an edge on a whole coordinate then never runs
// exactly through a pixel centre, so every renderer lights the pixels right of and below a left or
// top edge, and none on a right or bottom edge, as the fixed-function rule does.
constexpr float PIXEL_CENTRE_SHIFT = 0.5F - 1.0F / 64.0F;

SDL_Vertex ToScreen(const ClipVertex& clip, const SdlViewport& viewport) {
    SDL_Vertex screen;
    float ndcX = clip.x / clip.w;
    float ndcY = clip.y / clip.w;
    screen.position.x = viewport.x + (ndcX + 1.0F) * 0.5F * viewport.width + PIXEL_CENTRE_SHIFT;
    screen.position.y = viewport.y + (1.0F - ndcY) * 0.5F * viewport.height + PIXEL_CENTRE_SHIFT;
    // Lighting is off and the vertices carry no colour: the diffuse colour is opaque white.
    screen.color = SDL_Color{255, 255, 255, 255};
    screen.tex_coord.x = clip.u;
    screen.tex_coord.y = clip.v;
    return screen;
}

bool OutsideDepth(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
    if (a.w <= 0.0F || b.w <= 0.0F || c.w <= 0.0F) {
        return true;
    }
    bool allNear = a.z < 0.0F && b.z < 0.0F && c.z < 0.0F;
    bool allFar = a.z > a.w && b.z > b.w && c.z > c.w;
    return allNear || allFar;
}

// With y growing downwards, a positive area is a clockwise triangle on the screen.
bool IsCulled(GfxCull cull, const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    float area = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                 (c.position.x - a.position.x) * (b.position.y - a.position.y);
    switch (cull) {
    case GfxCull::CULL_CW:
        return area > 0.0F;
    case GfxCull::CULL_CCW:
        return area < 0.0F;
    default:
        return false;
    }
}

} // namespace

// Matrix is 16 packed floats in row order, so its bytes are those of a float[4][4].
Matrix MultiplyMatrices(const Matrix& a, const Matrix& b) {
    float rowsA[4][4];
    float rowsB[4][4];
    float product[4][4];
    std::memcpy(rowsA, &a, sizeof rowsA);
    std::memcpy(rowsB, &b, sizeof rowsB);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0F;
            for (int k = 0; k < 4; ++k) {
                sum += rowsA[row][k] * rowsB[k][column];
            }
            product[row][column] = sum;
        }
    }
    Matrix result;
    std::memcpy(&result, product, sizeof result);
    return result;
}

void BuildStripTriangles(const Matrix& worldViewProjection, const SdlViewport& viewport,
                         GfxCull cull, const std::uint8_t* vertexData, std::uint32_t vertexCount,
                         std::uint32_t vertexStride, bool hasTexCoords, SdlTriangles* triangles) {
    triangles->vertices.clear();
    triangles->indices.clear();
    std::vector<ClipVertex> clip(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        clip[i] = ReadVertex(worldViewProjection, vertexData + std::size_t{i} * vertexStride,
                             hasTexCoords);
        triangles->vertices.push_back(clip[i].w > 0.0F ? ToScreen(clip[i], viewport)
                                                       : SDL_Vertex{});
    }
    for (std::uint32_t i = 0; i + 2 < vertexCount; ++i) {
        // Every other triangle of a strip is wound the other way round: (1, 3, 2), (3, 5, 4)...
        int first = static_cast<int>(i);
        int second = static_cast<int>(i % 2 == 0 ? i + 1 : i + 2);
        int third = static_cast<int>(i % 2 == 0 ? i + 2 : i + 1);
        const std::vector<SDL_Vertex>& screen = triangles->vertices;
        if (OutsideDepth(clip[i], clip[i + 1], clip[i + 2]) ||
            IsCulled(cull, screen[static_cast<std::size_t>(first)],
                     screen[static_cast<std::size_t>(second)],
                     screen[static_cast<std::size_t>(third)])) {
            continue;
        }
        triangles->indices.insert(triangles->indices.end(), {first, second, third});
    }
}
