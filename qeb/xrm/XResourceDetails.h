// The details of a data resource: an engine container that holds the
// resource's name, the flags the data resource manager stored for it and
// its value, one class per value kind. A data bank stores these objects in
// a file; in a stream each is written with its own class's Value first and
// then Name and Flags.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector3.h"

inline constexpr GUID CLSID_XResourceDetails = {
    0xE77556F2, 0xA495, 0x491A, {0x85, 0x63, 0x00, 0x6C, 0xE2, 0x57, 0x72, 0x44}};
inline constexpr GUID CLSID_XIntResourceDetails = {
    0x7D889B8D, 0x2C14, 0x445E, {0x96, 0x1F, 0x5E, 0x0E, 0x55, 0x20, 0x41, 0x6A}};
inline constexpr GUID CLSID_XUintResourceDetails = {
    0x93E5117C, 0x8ADA, 0x4AFB, {0xB1, 0x7A, 0x66, 0x8D, 0x0B, 0xDD, 0x15, 0xE6}};
inline constexpr GUID CLSID_XFloatResourceDetails = {
    0x08889D5F, 0x8039, 0x4CEA, {0xBA, 0x5B, 0x9C, 0x05, 0x9A, 0xC0, 0x57, 0x0E}};
inline constexpr GUID CLSID_XVectorResourceDetails = {
    0x071F4563, 0x8CB3, 0x4996, {0xB7, 0x9F, 0xB0, 0xF5, 0xCA, 0xEC, 0x9D, 0x99}};
inline constexpr GUID CLSID_XStringResourceDetails = {
    0x7CDC5872, 0x2CA3, 0x4FCC, {0xAE, 0x66, 0x43, 0x10, 0x71, 0xE5, 0xCE, 0x67}};
inline constexpr GUID CLSID_XContainerResourceDetails = {
    0xE0B6BF20, 0xF80B, 0x4329, {0xB6, 0xEB, 0x19, 0x98, 0xED, 0x8A, 0xEC, 0x1F}};
inline constexpr GUID CLSID_XColorResourceDetails = {
    0x7804BA7B, 0xC6FD, 0x4E8E, {0xAF, 0xFF, 0x8E, 0x26, 0x6B, 0x6A, 0x55, 0x44}};

class XResourceDetails : public XContainer {
  XCTR_DECLARE_CONTAINER(XResourceDetails)
 public:
  XString m_Name;
  uint32_t m_Flags = 0;
};

class XIntResourceDetails : public XResourceDetails {
  XCTR_DECLARE_CONTAINER(XIntResourceDetails)
 public:
  int32_t m_Value = 0;
};

class XUintResourceDetails : public XResourceDetails {
  XCTR_DECLARE_CONTAINER(XUintResourceDetails)
 public:
  uint32_t m_Value = 0;
};

class XFloatResourceDetails : public XResourceDetails {
  XCTR_DECLARE_CONTAINER(XFloatResourceDetails)
 public:
  float m_Value = 0.0f;
};

class XVectorResourceDetails : public XResourceDetails {
  XCTR_DECLARE_CONTAINER(XVectorResourceDetails)
 public:
  XVector3f m_Value;
};

class XStringResourceDetails : public XResourceDetails {
  XCTR_DECLARE_CONTAINER(XStringResourceDetails)
 public:
  XString m_Value;
};

// Holds a container (or an XStringTable for string-table resources).
class XContainerResourceDetails : public XResourceDetails {
  XCTR_DECLARE_CONTAINER(XContainerResourceDetails)
 public:
  // Keeps one reference on the container and drops the previous value.
  void SetValue(XContainer* pValue);

  XContainer* m_Value = nullptr;  // counted
};

class XColorResourceDetails : public XResourceDetails {
  XCTR_DECLARE_CONTAINER(XColorResourceDetails)
 public:
  XColor4ub m_Value;
};

// The details object behind an interface pointer a class handed out, or
// null when the object is not a container of the class (or a kind of it).
template <class T>
T* XDetailsCast(XContainer* pObject) {
  if (pObject == nullptr || !pObject->GetClass()->IsKindOf(&T::c_class)) return nullptr;
  return static_cast<T*>(pObject);
}
