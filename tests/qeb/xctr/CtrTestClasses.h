// Container classes used by the container tests.
//
//   XTestEmpty  : XContainer   no fields
//   XTestBase   : XContainer   Int32 (through accessors), Float32, String,
//                              Float32 array, container reference,
//                              container array
//   XTestDerived: XTestBase    Uint8, Enum, Vector3f, Color4ub, Vector3f
//                              array, an obsolete Int32 (dropped in version
//                              2), an Int32 new in version 3, a transient
//                              Int32, a pointer, Uint8 array, String array
//   XTestLeaf   : XTestDerived Int64
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector3.h"

class QebArray;

inline constexpr GUID CLSID_XTestEmpty = {0x1A000001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
inline constexpr GUID CLSID_XTestBase = {0x1A000001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
inline constexpr GUID CLSID_XTestDerived = {0x1A000001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};
inline constexpr GUID CLSID_XTestLeaf = {0x1A000001, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 4}};

class XTestEmpty : public XContainer {
  XCTR_DECLARE_CONTAINER(XTestEmpty)
};

class XTestBase : public XContainer {
  XCTR_DECLARE_CONTAINER(XTestBase)
 public:
  int32_t m_iValue = 0;
  float m_fValue = 0.0f;
  XString m_strName;
  QebArray* m_afValues = nullptr;
  XContainer* m_pRef = nullptr;
  QebArray* m_apRefs = nullptr;

  // Counts the setter calls of m_iValue.
  static uint32_t s_uSetCalls;
  static uint32_t s_uGetCalls;

  enum Field : uint32_t { kInt = 0, kFloat, kString, kFloatArray, kRef, kRefArray, kFieldCount };
};

class XTestDerived : public XTestBase {
  XCTR_DECLARE_CONTAINER(XTestDerived)
 public:
  uint8_t m_uByte = 0;
  int32_t m_eCompare = 0;
  XVector3f m_vPos;
  XColor4ub m_Color;
  QebArray* m_avPoints = nullptr;
  int32_t m_iNew = 0;
  int32_t m_iTransient = 0;
  void* m_pRaw = nullptr;
  QebArray* m_abBytes = nullptr;
  QebArray* m_astrNames = nullptr;

  enum Field : uint32_t {
    kByte = XTestBase::kFieldCount, kEnum, kVector, kColor, kPoints, kObsolete, kNew, kTransient, kPointer, kBytes,
    kNames, kFieldCount
  };
};

class XTestLeaf : public XTestDerived {
  XCTR_DECLARE_CONTAINER(XTestLeaf)
 public:
  int64_t m_lValue = 0;
  enum Field : uint32_t { kLong = XTestDerived::kFieldCount, kFieldCount };
};

// Names of the CompareFunction enumeration.
extern const char* const g_apszCompareFunction[];

// Creates an instance (count 1).
template <class T>
T* NewTestContainer() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}
