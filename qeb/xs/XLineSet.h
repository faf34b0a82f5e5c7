// Line primitives: geometry sets that draw line lists and line strips
// (plain and indexed), and the two attributes that style lines.
#pragma once

#include <cstdint>

#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XGeometry.h"

class QebArray;

class XLineSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XLineSet)
};

class XLineStripSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XLineStripSet)
 public:
  QebArray* m_StripLength = nullptr;  // vertex count of each strip, in order
};

class XIndexedLineSet : public XIndexedGeoSet {
  XCTR_DECLARE_CONTAINER(XIndexedLineSet)
};

class XIndexedLineStripSet : public XIndexedGeoSet {
  XCTR_DECLARE_CONTAINER(XIndexedLineStripSet)
 public:
  QebArray* m_StripLength = nullptr;  // index count of each strip, in order
};

class XLineWidth : public XAttribute {
  XCTR_DECLARE_CONTAINER(XLineWidth)
 public:
  float m_LineWidth = 1.0f;
};

class XLineStipple : public XAttribute {
  XCTR_DECLARE_CONTAINER(XLineStipple)
 public:
  uint16_t m_RepeatFactor = 1;
  uint16_t m_Pattern = 0xFFFF;  // all sixteen bits: a solid line
};
