// The one bulk array of a vertex data set and how it is laid out, for the
// geometry tools that copy, expand or reduce vertex data without caring
// which kind of data it is.
#pragma once

#include <cstdint>

class QebArray;
class XContainer;

struct XSVertexArray {
  QebArray** ppArray = nullptr;   // the member holding the array
  uint32_t uArrayElement = 0;     // bytes of one element of the array
  uint32_t uPerVertex = 1;        // array elements per vertex (weights: WeightCount)

  uint32_t VertexBytes() const { return uArrayElement * uPerVertex; }
  // The number of whole vertices the array holds.
  uint32_t VertexCount() const;
  // Makes the array private and uVertices vertices long (contents kept up
  // to the shorter length); null when the size cannot be made.
  uint8_t* Resize(uint32_t uVertices) const;
  const uint8_t* Data() const;
};

// The array of a position, normal, colour or texture-coordinate set of a
// fixed element size, or of a weight set (a palette weight set's indices
// are not included). False for other classes and for weight sets of no
// weights.
bool XSGetVertexArray(XContainer* pSet, XSVertexArray* pOut);
