// Texture and general coordinates of one to four components: float, signed
// 16-bit and signed 8-bit. Plain values; the components are x, y, z, w.
#pragma once

#include <cstdint>

class XTextStream;

struct XCoord1f { float x = 0.0f; bool operator==(const XCoord1f&) const = default; };
struct XCoord2f { float x = 0.0f, y = 0.0f; bool operator==(const XCoord2f&) const = default; };
struct XCoord3f { float x = 0.0f, y = 0.0f, z = 0.0f; bool operator==(const XCoord3f&) const = default; };
struct XCoord4f { float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f; bool operator==(const XCoord4f&) const = default; };

struct XCoord1s { int16_t x = 0; bool operator==(const XCoord1s&) const = default; };
struct XCoord2s { int16_t x = 0, y = 0; bool operator==(const XCoord2s&) const = default; };
struct XCoord3s { int16_t x = 0, y = 0, z = 0; bool operator==(const XCoord3s&) const = default; };
struct XCoord4s { int16_t x = 0, y = 0, z = 0, w = 0; bool operator==(const XCoord4s&) const = default; };

struct XCoord1b { int8_t x = 0; bool operator==(const XCoord1b&) const = default; };
struct XCoord2b { int8_t x = 0, y = 0; bool operator==(const XCoord2b&) const = default; };
struct XCoord3b { int8_t x = 0, y = 0, z = 0; bool operator==(const XCoord3b&) const = default; };
struct XCoord4b { int8_t x = 0, y = 0, z = 0, w = 0; bool operator==(const XCoord4b&) const = default; };

static_assert(sizeof(XCoord1f) == 4 && sizeof(XCoord2f) == 8 && sizeof(XCoord3f) == 12 && sizeof(XCoord4f) == 16);
static_assert(sizeof(XCoord1s) == 2 && sizeof(XCoord2s) == 4 && sizeof(XCoord3s) == 6 && sizeof(XCoord4s) == 8);
static_assert(sizeof(XCoord1b) == 1 && sizeof(XCoord2b) == 2 && sizeof(XCoord3b) == 3 && sizeof(XCoord4b) == 4);

// A one-component float value: the stream's own float output.
XTextStream& operator<<(XTextStream& stream, const XCoord1f& v);
