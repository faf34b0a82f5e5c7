// Surface normals of two to four components: float, signed 16-bit and signed
// 8-bit. Plain values; the components are x, y, z, w.
#pragma once

#include <cstdint>

// A default-built normal is all zeros and so has no direction; unit length is not enforced.
// Equality is exact, component by component.
struct XNormal2f { float x = 0.0f, y = 0.0f; bool operator==(const XNormal2f&) const = default; };
struct XNormal3f { float x = 0.0f, y = 0.0f, z = 0.0f; bool operator==(const XNormal3f&) const = default; };
struct XNormal4f { float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f; bool operator==(const XNormal4f&) const = default; };

// Components are raw integers from -32768 to 32767; no scaling to or from float happens here.
struct XNormal2s { int16_t x = 0, y = 0; bool operator==(const XNormal2s&) const = default; };
struct XNormal3s { int16_t x = 0, y = 0, z = 0; bool operator==(const XNormal3s&) const = default; };
struct XNormal4s { int16_t x = 0, y = 0, z = 0, w = 0; bool operator==(const XNormal4s&) const = default; };

// The same with a range of -128 to 127.
struct XNormal2b { int8_t x = 0, y = 0; bool operator==(const XNormal2b&) const = default; };
struct XNormal3b { int8_t x = 0, y = 0, z = 0; bool operator==(const XNormal3b&) const = default; };
struct XNormal4b { int8_t x = 0, y = 0, z = 0, w = 0; bool operator==(const XNormal4b&) const = default; };

// The sizes prove there is no padding, so arrays pack tightly: XNormal3s elements lie 6 bytes
// apart, XNormal3b elements 3.
static_assert(sizeof(XNormal2f) == 8 && sizeof(XNormal3f) == 12 && sizeof(XNormal4f) == 16);
static_assert(sizeof(XNormal2s) == 4 && sizeof(XNormal3s) == 6 && sizeof(XNormal4s) == 8);
static_assert(sizeof(XNormal2b) == 2 && sizeof(XNormal3b) == 3 && sizeof(XNormal4b) == 4);
