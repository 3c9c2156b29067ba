#pragma once
// The few pieces of vector and matrix arithmetic the scene needs, in 32-bit floats. Matrices are
// in the device's layout (platform/Matrix.h): row vectors, translation in the fourth row.

#include "platform/Matrix.h"

// A point or direction of four floats; only x, y and z take part in the arithmetic below.
struct Vector4 {
    float x;
    float y;
    float z;
    float w;
};

Vector4 Subtract3(const Vector4& a, const Vector4& b);
Vector4 Cross3(const Vector4& a, const Vector4& b);
float Dot3(const Vector4& a, const Vector4& b);

// a scaled to length 1 over its first three components (w becomes 0); a zero vector stays zero.
Vector4 Normalise3(const Vector4& a);

// m translated by (tx, ty, tz): its fourth row becomes tx * row 1 + ty * row 2 + tz * row 3 +
// row 4. On the identity this gives the translation matrix.
Matrix TranslateMatrix(const Matrix& m, float tx, float ty, float tz);
