// Named values attached to other objects: XData and its four value classes,
// and XNamedAttribute, which names one value and carries the back-end's
// handle for it.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector4.h"

class XData : public XContainer {
  XCTR_DECLARE_CONTAINER(XData)
 public:
  const XString& GetName() const override { return m_Name; }

  XString m_Name;
};

class XDataFloat : public XData {
  XCTR_DECLARE_CONTAINER(XDataFloat)
 public:
  float m_Value = 0.0f;
};

class XDataMatrix4f : public XData {
  XCTR_DECLARE_CONTAINER(XDataMatrix4f)
 public:
  XMatrix4f m_Value = XMatrix4f::c_Identity;
};

class XDataVector4f : public XData {
  XCTR_DECLARE_CONTAINER(XDataVector4f)
 public:
  XVector4f m_Value{0.0f, 0.0f, 0.0f, 0.0f};
};

class XDataMatrixHandles : public XData {
  XCTR_DECLARE_CONTAINER(XDataMatrixHandles)
 public:
  uint32_t m_World = 0;
  uint32_t m_WorldView = 0;
  uint32_t m_WorldViewProj = 0;
};

class XNamedAttribute : public XContainer {
  XCTR_DECLARE_CONTAINER(XNamedAttribute)
 public:
  const XString& GetName() const override { return m_Name; }

  uint32_t m_uApiHandle = 0xFFFFFFFFu;  // the back-end's handle; never stored
  XString m_Name;
  XData* m_pData = nullptr;
  uint8_t m_DataModified = 0;
};
