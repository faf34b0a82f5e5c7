/*
 * Writes a one-channel colour to a text stream as a bare float.
 */
#include "qeb/xmath/XColor.h"

#include "qeb/xbase/XTextStream.h"

XTextStream& operator<<(XTextStream& stream, const XColor1f& v) { return stream << v.r; }
