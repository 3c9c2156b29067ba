#pragma once
// The vertex work of the SDL graphics device, done on the CPU: the fixed-function transform of
// strip vertices to the viewport, culling, and the rejection of triangles outside the depth range.
// Inside platform/sdl only.

#include "platform/GraphicsDevice.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

// The back-buffer area the clip space maps to, in pixels.
struct SdlViewport {
    float x = 0.0F;
    float y = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
};

// Triangles ready for SDL_RenderGeometry.
struct SdlTriangles {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// a * b for row vectors: a point transformed by the result is transformed by a, then by b.
Matrix MultiplyMatrices(const Matrix& a, const Matrix& b);

// Transforms the vertexCount vertices of a triangle strip (each vertexStride bytes: x, y, z and,
// when hasTexCoords, u, v as floats) by worldViewProjection into the viewport, and keeps the
// triangles that the cull mode lets through. Direct3D 9 puts pixel centres on whole coordinates
// where SDL puts them on halves; the vertices are shifted by (almost) half a pixel so that both
// light the same pixels and sample the same texels. A triangle is dropped when a vertex lies behind
// the eye (w <= 0) or all its vertices lie on the far side of the same depth plane (z < 0 or z >
// w); one that crosses a depth plane is drawn whole.
void BuildStripTriangles(const Matrix& worldViewProjection, const SdlViewport& viewport,
                         GfxCull cull, const std::uint8_t* vertexData, std::uint32_t vertexCount,
                         std::uint32_t vertexStride, bool hasTexCoords, SdlTriangles* triangles);
