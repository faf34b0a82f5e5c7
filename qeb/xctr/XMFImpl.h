// Operations on the multi-value members of containers: each member holds a
// QebArray pointer (never null) at its member offset.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class QebArray;
class XContainer;

class XMFImpl {
 public:
  // Resize flags.
  static constexpr uint32_t kDiscard = 0x1;          // old elements need not be kept
  static constexpr uint32_t kAddToCurrent = 0x2;     // (descriptor) count is added to the current one
  static constexpr uint32_t kNeverShrink = 0x4;      // (descriptor) never below the current count
  static constexpr uint32_t kReleaseToEmpty = 0x8;   // a count of 0 installs the kind's empty array

  // Makes the member's array private to the caller and uNewCount elements
  // long; returns the first element, ready for writing. Returns null and
  // leaves the member unchanged when the size cannot be represented or
  // allocated.
  static uint8_t* Resize(QebArray** ppMember, uint32_t uNewCount, uint32_t uElemSize, uint32_t uFlags);

  // Reference arrays (container or interface members).
  static void AppendInterface(XContainer* pCtr, uint32_t uOffset, IXUnknown* pObject);
  // Accepts null (stored without a reference).
  static void AppendInterfaceOrNull(XContainer* pCtr, uint32_t uOffset, IXUnknown* pObject);
  static void InsertInterfaces(XContainer* pCtr, uint32_t uOffset, IXUnknown* const* ppObjects, uint32_t uIndex,
                               uint32_t uCount);
  static void SetInterface(XContainer* pCtr, uint32_t uOffset, IXUnknown* pObject, uint32_t uIndex);
  static void RemoveInterfaces(XContainer* pCtr, uint32_t uOffset, uint32_t uIndex, uint32_t uCount);

  // Makes the destination field (index in its class's complete field list)
  // share the source field's array.
  static void ShareArray(XContainer* pDest, uint32_t uDestIndex, XContainer* pSrc, uint32_t uSrcIndex);
  // Compares two multi-value members by field index. Two members holding
  // the same array are equal unless bSharedIsDifferent.
  static bool AreEqual(XContainer* pA, uint32_t uIndexA, XContainer* pB, uint32_t uIndexB,
                       bool bSharedIsDifferent);

  // The member's array.
  static QebArray*& Member(XContainer* pCtr, uint32_t uOffset);
};
