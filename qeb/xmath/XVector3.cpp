/*
 * Formats three-component vectors, float or 16-bit, as bracketed text in a temporary string and
 * writes it, without the terminator, to the stream.
 */
#include "qeb/xmath/XVector3.h"

#include <cstring>

#include "qeb/xbase/XTempString.h"
#include "qeb/xbase/XTextStream.h"

XTextStream& operator<<(XTextStream& stream, const XVector3f& v) {
  const XTempString<192> text("(%f,%f,%f)", static_cast<double>(v.x), static_cast<double>(v.y),
                              static_cast<double>(v.z));
  stream.Write(text.GetText(), static_cast<uint32_t>(std::strlen(text.GetText())));
  return stream;
}

XTextStream& operator<<(XTextStream& stream, const XVector3s& v) {
  // The components are integers, hence %d rather than %f.
  const XTempString<192> text("(%d,%d,%d)", v.x, v.y, v.z);
  stream.Write(text.GetText(), static_cast<uint32_t>(std::strlen(text.GetText())));
  return stream;
}
