// Vector and matrix arithmetic of the scene: see Transforms.h.
#include "client/graphics/Transforms.h"

#include <cmath>

Vector4 Subtract3(const Vector4& a, const Vector4& b) {
    return Vector4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0F};
}

Vector4 Cross3(const Vector4& a, const Vector4& b) {
    // The order of the arguments sets the sign: x cross y is (0, 0, 1), y cross x is (0, 0, -1).
    return Vector4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0F};
}

float Dot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector4 Normalise3(const Vector4& a) {
    float length = std::sqrt(Dot3(a, a));
    // Dividing by a zero length would give NaN components.
    if (length == 0.0F) {
        return Vector4{0.0F, 0.0F, 0.0F, 0.0F};
    }
    return Vector4{a.x / length, a.y / length, a.z / length, 0.0F};
}

Matrix TranslateMatrix(const Matrix& m, float tx, float ty, float tz) {
    Matrix result = m;
    // The offset passes through m's first three rows, so it acts before m: where m scales x by 2,
    // a tx of 3 adds 6 to _41.
    result._41 = tx * m._11 + ty * m._21 + tz * m._31 + m._41;
    result._42 = tx * m._12 + ty * m._22 + tz * m._32 + m._42;
    result._43 = tx * m._13 + ty * m._23 + tz * m._33 + m._43;
    result._44 = tx * m._14 + ty * m._24 + tz * m._34 + m._44;
    return result;
}
