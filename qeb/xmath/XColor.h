// Colours: one to four float or unsigned 8-bit channels (r, g, b, a), and the
// two packed 16-bit forms. The packed forms are moved as one word; the code
// that fills and reads them decides which channel sits in which bits.
#pragma once

#include <cstdint>

class XTextStream;

struct XColor1f { float r = 0.0f; bool operator==(const XColor1f&) const = default; };
struct XColor2f { float r = 0.0f, g = 0.0f; bool operator==(const XColor2f&) const = default; };
struct XColor3f { float r = 0.0f, g = 0.0f, b = 0.0f; bool operator==(const XColor3f&) const = default; };
struct XColor4f { float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f; bool operator==(const XColor4f&) const = default; };

struct XColor1ub { uint8_t r = 0; bool operator==(const XColor1ub&) const = default; };
struct XColor2ub { uint8_t r = 0, g = 0; bool operator==(const XColor2ub&) const = default; };
struct XColor3ub { uint8_t r = 0, g = 0, b = 0; bool operator==(const XColor3ub&) const = default; };
struct XColor4ub { uint8_t r = 0, g = 0, b = 0, a = 0; bool operator==(const XColor4ub&) const = default; };

struct XColor4444 { uint16_t color = 0; bool operator==(const XColor4444&) const = default; };
struct XColor1555 { uint16_t color = 0; bool operator==(const XColor1555&) const = default; };

static_assert(sizeof(XColor1f) == 4 && sizeof(XColor2f) == 8 && sizeof(XColor3f) == 12 && sizeof(XColor4f) == 16);
static_assert(sizeof(XColor1ub) == 1 && sizeof(XColor2ub) == 2 && sizeof(XColor3ub) == 3 && sizeof(XColor4ub) == 4);
static_assert(sizeof(XColor4444) == 2 && sizeof(XColor1555) == 2);

// A one-component float value: the stream's own float output.
XTextStream& operator<<(XTextStream& stream, const XColor1f& v);
