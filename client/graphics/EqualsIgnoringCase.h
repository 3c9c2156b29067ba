#pragma once
// Text comparison as the renderer choice and the extension test need it.

#include <cctype>

// Whether a and b are the same text when ASCII letters are compared without their case (as
// _stricmp compares them).
inline bool EqualsIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}
