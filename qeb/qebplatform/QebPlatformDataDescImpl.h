// Field descriptors of data forms, and the value types of data fields.
//
// A descriptor names one field of a form: its name, the name's hash (the
// field code), its value type and its byte offset in a page buffer. The
// type decides the slot size and how a value is initialised, copied, freed,
// written, read and printed. Scalars are stored inline; String, Buffer,
// Vector and object slots hold one pointer (a shared, counted block or a
// counted object reference), so on this 64-bit build they are 8 bytes wide.
// The slot layout is the program's own: the stream bytes do not depend on it.
//
// Descriptors are built when forms are imported and never change; they are
// read from any thread.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/xbase/XtsString.h"
#include "qeb/xbase/XtsVector.h"

class XString;

namespace QebPlatform {

class StreamImpl;

// A Buffer field's value: a shared byte block (empty for none).
using DataBuffer = XtsVector<uint8_t>;
// A Vector field's value: a shared vector of object references, elements
// may be null.
using DataVector = XtsVector<Object>;

// The bytes a value of the type takes in a page buffer. Types 14 and up
// (and the unknown type 57) are object references.
uint32_t GetValueSlotSize(ClassIdEnum eType);

class DataDescImpl : public ObjectImpl {
 public:
  // The offset is rounded up to a multiple of the type's slot size. A null
  // name is taken as the empty name.
  DataDescImpl(const char* pszName, ClassIdEnum eType, uint32_t uOffset);

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_DataDesc; }

  XtsString GetName() const { return m_Name; }
  uint32_t GetCode() const { return m_Code; }
  ClassIdEnum GetType() const { return m_Type; }
  uint32_t GetOffs() const { return m_Offset; }
  uint32_t GetSize() const { return GetValueSlotSize(m_Type); }

  // The value operations on a slot of this field's type (the slot is the
  // field's place in a page buffer, or a caller's variable of the type).
  void InitValue(void* pSlot) const;
  void CopyValue(void* pDest, const void* pSource) const;
  void FreeValue(void* pSlot) const;
  // The field's bytes on a platform stream; false when the stream refuses.
  bool WriteValue(StreamImpl& stream, const void* pSlot) const;
  bool ReadValue(StreamImpl& stream, void* pSlot) const;
  // Appends the field's dump line (the name behind depth tabs and "...").
  void DumpValue(XString& out, uint32_t uDepth, const void* pSlot) const;

  // The same operations for a type without a descriptor.
  static void InitValue(ClassIdEnum eType, void* pSlot);
  static void CopyValue(ClassIdEnum eType, void* pDest, const void* pSource);
  static void FreeValue(ClassIdEnum eType, void* pSlot);

 private:
  XtsString m_Name;
  uint32_t m_Code;
  ClassIdEnum m_Type;
  uint32_t m_Offset;
};

}  // namespace QebPlatform
