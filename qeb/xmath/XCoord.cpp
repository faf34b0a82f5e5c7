/*
 * Writes a one-component coordinate to a text stream as a bare float.
 */
#include "qeb/xmath/XCoord.h"

#include "qeb/xbase/XTextStream.h"

XTextStream& operator<<(XTextStream& stream, const XCoord1f& v) { return stream << v.x; }
