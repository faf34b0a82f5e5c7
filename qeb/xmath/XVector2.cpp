/*
 * Formats a two-float vector as text in a temporary string and writes it, without the terminator,
 * to the stream.
 */
#include "qeb/xmath/XVector2.h"

#include <cstring>

#include "qeb/xbase/XTempString.h"
#include "qeb/xbase/XTextStream.h"

XTextStream& operator<<(XTextStream& stream, const XVector2f& v) {
  const XTempString<128> text("(%f,%f)", static_cast<double>(v.x), static_cast<double>(v.y));
  stream.Write(text.GetText(), static_cast<uint32_t>(std::strlen(text.GetText())));
  return stream;
}
