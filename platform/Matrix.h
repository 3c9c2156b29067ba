#pragma once
// A 4 x 4 matrix of 32-bit floats in the layout the graphics device takes: elements _11 to _44,
// row by row. Points are row vectors (x, y, z, 1) multiplied from the left, so a translation stands
// in the fourth row (_41, _42, _43). Plain data: 16 floats with no padding, the same bytes as the
// device's own matrix type.

struct Matrix {
    // The element names are those of the device's matrix type, kept so that formulas read alike.
    // NOLINTBEGIN(readability-identifier-naming)
    float _11, _12, _13, _14;
    float _21, _22, _23, _24;
    float _31, _32, _33, _34;
    float _41, _42, _43, _44;
    // NOLINTEND(readability-identifier-naming)

    friend bool operator==(const Matrix&, const Matrix&) = default;
};

static_assert(sizeof(Matrix) == 16 * sizeof(float), "Matrix is 16 packed floats");

constexpr Matrix IdentityMatrix() {
    return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
