#pragma once
// The vertex of every textured quad the client draws, and the vertex format it is drawn with.

#include "platform/GraphicsDevice.h"

#include <cstdint>

// A vertex of every quad: a position in scene units and texture coordinates (u from 0 at the
// image's left edge to 1 at its right, v from 0 at its top row to 1 at its bottom row).
struct QuadVertex {
    float x;
    float y;
    float z;
    float u;
    float v;
};
static_assert(sizeof(QuadVertex) == 20, "five packed floats");

constexpr std::uint32_t QUAD_FVF = GFX_FVF_XYZ | GFX_FVF_TEX1;
constexpr std::uint32_t QUAD_STRIDE = sizeof(QuadVertex);
