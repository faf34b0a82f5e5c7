/*
 * Formats a four-float vector as bracketed text in a temporary string and writes it, without the
 * terminator, to the stream.
 */
#include "qeb/xmath/XVector4.h"

#include <cstring>

#include "qeb/xbase/XTempString.h"
#include "qeb/xbase/XTextStream.h"

XTextStream& operator<<(XTextStream& stream, const XVector4f& v) {
  const XTempString<256> text("(%f,%f,%f,%f)", static_cast<double>(v.x), static_cast<double>(v.y),
                              static_cast<double>(v.z), static_cast<double>(v.w));
  stream.Write(text.GetText(), static_cast<uint32_t>(std::strlen(text.GetText())));
  return stream;
}
