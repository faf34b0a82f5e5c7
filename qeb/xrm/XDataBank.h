// A data bank: the details of many data resources grouped by kind, as the
// data resource manager saves and loads them.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"

class QebArray;
class XResourceDetails;

inline constexpr GUID CLSID_XDataBank = {0x93E661AC, 0xD941, 0x442A, {0xA1, 0x8E, 0xE9, 0x9B, 0x79, 0x58, 0x79, 0xDC}};

class XDataBank : public XContainer {
  XCTR_DECLARE_CONTAINER(XDataBank)
 public:
  // The arrays in the order the manager applies a read bank.
  enum Array : uint32_t {
    kContainer = 0,
    kFloat,
    kInt,
    kString,
    kStringTable,
    kUint,
    kVector,
    kColor,
    kArrayCount
  };

  // Appends the details (one reference) to the array of its kind: container
  // details holding an XStringTable go to StringTableResources, other
  // container details (also empty ones) to ContainerResources. False for an
  // object that is no details class.
  bool AddDetails(XResourceDetails* pDetails);

  QebArray* GetArray(Array eArray) const;
  uint32_t GetCount(Array eArray) const;
  // Entry i of an array as a container (null past the end or for a null
  // entry; no reference added).
  XContainer* GetEntry(Array eArray, uint32_t i) const;
  // True when the object belongs in the array (its details class fits).
  static bool Fits(Array eArray, const XContainer* pObject);

  uint8_t m_Section = 0;
  QebArray* m_IntResources = nullptr;
  QebArray* m_UintResources = nullptr;
  QebArray* m_StringResources = nullptr;
  QebArray* m_FloatResources = nullptr;
  QebArray* m_VectorResources = nullptr;
  QebArray* m_ContainerResources = nullptr;
  QebArray* m_StringTableResources = nullptr;
  QebArray* m_ColorResources = nullptr;
};
