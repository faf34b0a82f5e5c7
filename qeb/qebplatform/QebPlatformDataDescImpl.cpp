/*
 * Handles one typed field kept in a raw memory slot: where the slot lies, and how its value is set
 * up, copied, freed, streamed and printed. A scalar lies in the slot as plain bytes, a string,
 * buffer or vector as an object built in place, and every other type as a counted ObjectImpl
 * pointer. InitValue must run on a slot before CopyValue or ReadValue, since both replace a value
 * that is already there, and FreeValue ends its life. WriteValue and ReadValue must keep the same
 * layout for each type.
 */
#include "qeb/qebplatform/QebPlatformDataDescImpl.h"

#include <cstring>
#include <new>
#include <vector>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformStreamImpl.h"
#include "qeb/qebscript/NumberParse.h"
#include "qeb/xbase/XString.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformDataDescRealm, "QebPlatform::DataDesc", 14);

namespace QebPlatform {

// GetValueSlotSize gives these types the size of one pointer, and InitValue builds them right in
// the slot; a larger class would run over into the memory behind it.
static_assert(sizeof(XtsString) == sizeof(void*) && sizeof(DataBuffer) == sizeof(void*) &&
                  sizeof(DataVector) == sizeof(void*) && sizeof(Object) == sizeof(void*),
              "shared values and object references fill one pointer slot");

namespace {

// Relies on the enum keeping the scalar ids together from Bool to Float64. A scalar id placed
// outside that run would be handled as an object pointer by the init, copy and free code.
bool DataDescIsScalar(ClassIdEnum eType) { return eType >= kClassId_Bool && eType <= kClassId_Float64; }

// "%f" without the locale: six decimals, as printf would give them in "C".
void DataDescAppendFixed(XString& out, double dValue) {
  // The longest finite double needs 317 characters: a sign, 309 digits, the point and six
  // decimals. A result of zero or less appends nothing.
  char text[400];
  const int iLength = QebScript::FormatFixedC(text, sizeof(text), dValue);
  if (iLength > 0) out.Append(text, static_cast<uint32_t>(iLength));
}

// The slot is untyped memory, so values go in and out by memcpy. This also lets a float be fetched
// as the uint32_t with the same bits, which WriteValue depends on.
template <class T>
T DataDescLoad(const void* pSlot) {
  T value;
  std::memcpy(&value, pSlot, sizeof(T));
  return value;
}

template <class T>
void DataDescStore(void* pSlot, T value) {
  std::memcpy(pSlot, &value, sizeof(T));
}

// These overloads let DataDescReadScalar pick the stream call of the right width from its type
// argument alone.
bool DataDescReadInto(StreamImpl& stream, uint8_t& uValue) { return stream.ReadUint8(uValue); }
bool DataDescReadInto(StreamImpl& stream, uint16_t& uValue) { return stream.ReadUint16(uValue); }
bool DataDescReadInto(StreamImpl& stream, uint32_t& uValue) { return stream.ReadUint32(uValue); }
bool DataDescReadInto(StreamImpl& stream, uint64_t& uValue) { return stream.ReadUint64(uValue); }

// A scalar's little-endian bytes into its slot.
template <class T>
bool DataDescReadScalar(StreamImpl& stream, void* pSlot) {
  // Read into a local first, so that a failed read leaves the slot as it was.
  T value = 0;
  if (!DataDescReadInto(stream, value)) return false;
  DataDescStore(pSlot, value);
  return true;
}

}  // namespace

// The result is both the size of a slot and the alignment the constructor gives it. The default
// covers strings, buffers, vectors and object references, which take one pointer each.
uint32_t GetValueSlotSize(ClassIdEnum eType) {
  switch (eType) {
    case kClassId_Bool:
    case kClassId_Uint8:
    case kClassId_Sint8:
      return 1;
    case kClassId_Uint16:
    case kClassId_Sint16:
      return 2;
    case kClassId_Uint32:
    case kClassId_Sint32:
    case kClassId_Float32:
      return 4;
    case kClassId_Uint64:
    case kClassId_Sint64:
    case kClassId_Float64:
      return 8;
    default:
      return static_cast<uint32_t>(sizeof(void*));
  }
}

DataDescImpl::DataDescImpl(const char* pszName, ClassIdEnum eType, uint32_t uOffset)
    : m_Name(pszName), m_Code(FieldKey(pszName)), m_Type(eType), m_Offset(uOffset) {
  // Rounds the offset up to a multiple of the slot size. A Uint64 asked for at 13 has a remainder
  // of 5, so 3 is added and it lands at 16. The field may thus start later than the offset passed
  // in, and m_Offset is the one that counts.
  const uint32_t uSize = GetValueSlotSize(eType);
  if (m_Offset % uSize != 0) m_Offset += uSize - m_Offset % uSize;
}

bool DataDescImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_DataDesc || ObjectImpl::IsKindOf(eClassId);
}

// Treats the slot as raw memory and never looks at what it held. Called on a slot with a live
// string or object, it would overwrite that value without giving up its reference.
void DataDescImpl::InitValue(ClassIdEnum eType, void* pSlot) {
  if (DataDescIsScalar(eType))
    std::memset(pSlot, 0, GetValueSlotSize(eType));
  else if (eType == kClassId_String)
    ::new (pSlot) XtsString();
  else if (eType == kClassId_Buffer)
    ::new (pSlot) DataBuffer();
  else if (eType == kClassId_Vector)
    ::new (pSlot) DataVector();
  else
    DataDescStore<ObjectImpl*>(pSlot, nullptr);
}

// The target must hold an initialised value, because the old one is assigned over or released. The
// source keeps its own value and reference.
void DataDescImpl::CopyValue(ClassIdEnum eType, void* pDest, const void* pSource) {
  if (DataDescIsScalar(eType)) {
    std::memmove(pDest, pSource, GetValueSlotSize(eType));
  } else if (eType == kClassId_String) {
    *static_cast<XtsString*>(pDest) = *static_cast<const XtsString*>(pSource);
  } else if (eType == kClassId_Buffer) {
    *static_cast<DataBuffer*>(pDest) = *static_cast<const DataBuffer*>(pSource);
  } else if (eType == kClassId_Vector) {
    *static_cast<DataVector*>(pDest) = *static_cast<const DataVector*>(pSource);
  } else {
    ObjectImpl* pNew = DataDescLoad<ObjectImpl*>(pSource);
    ObjectImpl* pOld = DataDescLoad<ObjectImpl*>(pDest);
    // The new object gains its reference before the old one loses its own. If both slots hold the
    // same object with a count of 1, it goes to 2 and back to 1; the other order would destroy it
    // before it is stored.
    if (pNew) pNew->AddRef();
    if (pOld) pOld->Release();
    DataDescStore(pDest, pNew);
  }
}

// After this a string, buffer or vector slot is raw memory again and needs InitValue before any
// further use. An object slot is left null instead, so freeing it again does nothing.
void DataDescImpl::FreeValue(ClassIdEnum eType, void* pSlot) {
  if (DataDescIsScalar(eType)) return;
  if (eType == kClassId_String) {
    static_cast<XtsString*>(pSlot)->~XtsString();
  } else if (eType == kClassId_Buffer) {
    static_cast<DataBuffer*>(pSlot)->~DataBuffer();
  } else if (eType == kClassId_Vector) {
    static_cast<DataVector*>(pSlot)->~DataVector();
  } else if (ObjectImpl* pObject = DataDescLoad<ObjectImpl*>(pSlot)) {
    // The slot is cleared before the release, so code that runs as the object goes away finds null
    // here and not a dying object.
    DataDescStore<ObjectImpl*>(pSlot, nullptr);
    pObject->Release();
  }
}

void DataDescImpl::InitValue(void* pSlot) const { InitValue(m_Type, pSlot); }
void DataDescImpl::CopyValue(void* pDest, const void* pSource) const { CopyValue(m_Type, pDest, pSource); }
void DataDescImpl::FreeValue(void* pSlot) const { FreeValue(m_Type, pSlot); }

// Signed and floating types go out as the unsigned value with the same bits: a Sint8 of -1 is
// written as 0xFF. False means the stream refused a part; what was written before it stays in the
// stream.
bool DataDescImpl::WriteValue(StreamImpl& stream, const void* pSlot) const {
  switch (m_Type) {
    case kClassId_Bool:
    case kClassId_Uint8:
    case kClassId_Sint8:
      return stream.WriteUint8(DataDescLoad<uint8_t>(pSlot));
    case kClassId_Uint16:
    case kClassId_Sint16:
      return stream.WriteUint16(DataDescLoad<uint16_t>(pSlot));
    case kClassId_Uint32:
    case kClassId_Sint32:
    case kClassId_Float32:
      return stream.WriteUint32(DataDescLoad<uint32_t>(pSlot));
    case kClassId_Uint64:
    case kClassId_Sint64:
    case kClassId_Float64:
      return stream.WriteUint64(DataDescLoad<uint64_t>(pSlot));
    case kClassId_String: {
      const XtsString& text = *static_cast<const XtsString*>(pSlot);
      // The length goes first and no terminator follows, so "abc" is a count of 3 and three bytes,
      // and an empty text is the count alone.
      const uint32_t uLength = text.GetLength();
      return stream.WriteUint32(uLength) && (uLength == 0 || stream.Write(text.GetText(), uLength));
    }
    case kClassId_Buffer: {
      const DataBuffer& buffer = *static_cast<const DataBuffer*>(pSlot);
      const uint32_t uCount = buffer.GetCount();
      return stream.WriteUint32(uCount) && (uCount == 0 || stream.Write(buffer.begin(), uCount));
    }
    case kClassId_Vector: {
      const DataVector& vector = *static_cast<const DataVector*>(pSlot);
      if (!stream.WriteUint32(vector.GetCount())) return false;
      for (const Object& element : vector)
        if (!stream.WriteObject(element.GetImpl())) return false;
      return true;
    }
    default:
      return stream.WriteObject(DataDescLoad<ObjectImpl*>(pSlot));
  }
}

// Each case gathers the whole value in locals and stores it last. On failure the slot still holds
// its former value, but the stream may already have moved past part of the input.
bool DataDescImpl::ReadValue(StreamImpl& stream, void* pSlot) const {
  switch (m_Type) {
    case kClassId_Bool: {
      uint8_t uValue = 0;
      if (!stream.ReadUint8(uValue)) return false;
      DataDescStore<uint8_t>(pSlot, uValue != 0 ? 1 : 0);  // a bool slot holds 0 or 1 only
      return true;
    }
    case kClassId_Uint8:
    case kClassId_Sint8:
      return DataDescReadScalar<uint8_t>(stream, pSlot);
    case kClassId_Uint16:
    case kClassId_Sint16:
      return DataDescReadScalar<uint16_t>(stream, pSlot);
    case kClassId_Uint32:
    case kClassId_Sint32:
    case kClassId_Float32:
      return DataDescReadScalar<uint32_t>(stream, pSlot);
    case kClassId_Uint64:
    case kClassId_Sint64:
    case kClassId_Float64:
      return DataDescReadScalar<uint64_t>(stream, pSlot);
    case kClassId_String: {
      // The length comes from outside: it must fit the bytes left and the
      // cap before anything is allocated.
      uint32_t uLength = 0;
      if (!stream.ReadUint32(uLength)) return false;
      if (uLength > StreamImpl::kMaxBlockBytes || uLength > stream.GetBytesLeft()) return false;
      if (uLength == 0) {
        *static_cast<XtsString*>(pSlot) = XtsString();
        return true;
      }
      // Short texts, the usual ones, are read without a heap block of their own.
      char shortText[256];
      // Left empty for up to 256 bytes, which then go into shortText; 257 bytes or more get the
      // heap block. The length was checked above, so this allocation is bounded.
      std::vector<char> longText(uLength > sizeof(shortText) ? uLength : 0);
      char* pText = longText.empty() ? shortText : longText.data();
      if (!stream.Read(pText, uLength)) return false;
      *static_cast<XtsString*>(pSlot) = XtsString(XString(pText, uLength));
      return true;
    }
    case kClassId_Buffer: {
      uint32_t uCount = 0;
      if (!stream.ReadUint32(uCount)) return false;
      if (uCount > StreamImpl::kMaxBlockBytes || uCount > stream.GetBytesLeft()) return false;
      DataBuffer buffer;
      // A count of zero skips the read, and the empty buffer still replaces the old contents.
      if (uCount != 0) {
        buffer.SetCount(uCount);
        if (!stream.Read(buffer.begin(), uCount)) return false;
      }
      *static_cast<DataBuffer*>(pSlot) = std::move(buffer);
      return true;
    }
    case kClassId_Vector: {
      // Every element takes at least its kind byte.
      uint32_t uCount = 0;
      if (!stream.ReadUint32(uCount)) return false;
      if (uCount > StreamImpl::kMaxVectorCount || uCount > stream.GetBytesLeft()) return false;
      // Grown as elements arrive, so a count that lies costs no memory up front.
      DataVector vector;
      for (uint32_t i = 0; i < uCount; ++i) {
        ObjectImpl* pObject = nullptr;
        // Failing at a later element drops the local vector with the elements gathered so far; the
        // slot keeps its old vector.
        if (!stream.ReadObject(pObject)) return false;
        vector.Add(Object(pObject));
      }
      *static_cast<DataVector*>(pSlot) = std::move(vector);
      return true;
    }
    default: {
      ObjectImpl* pObject = nullptr;
      if (!stream.ReadObject(pObject)) return false;
      const Object hold(pObject);  // the new object's first reference
      // CopyValue expects the address of a slot, so a local pointer stands in for one. It adds the
      // slot's own reference and releases the object held before; the reference in hold then ends
      // with this block, leaving the slot's.
      ObjectImpl* pSource = pObject;
      CopyValue(pSlot, &pSource);
      return true;
    }
  }
}

// Every line starts with uDepth tabs, three dots and the field's name. Containers are only summed
// up: a buffer shows its byte count, and a vector just a heading without its elements.
void DataDescImpl::DumpValue(XString& out, uint32_t uDepth, const void* pSlot) const {
  XString prefix;
  for (uint32_t i = 0; i < uDepth; ++i) prefix += '\t';
  prefix += "...";
  prefix += m_Name.GetText();
  const char* p = prefix.c_str();
  switch (m_Type) {
    case kClassId_Bool:
      out.AppendFormat("%s = %s;\n", p, DataDescLoad<uint8_t>(pSlot) ? "true" : "false");
      break;
    case kClassId_Uint8:
      out.AppendFormat("%s = %u;\n", p, static_cast<unsigned>(DataDescLoad<uint8_t>(pSlot)));
      break;
    case kClassId_Uint16:
      out.AppendFormat("%s = %u;\n", p, static_cast<unsigned>(DataDescLoad<uint16_t>(pSlot)));
      break;
    case kClassId_Uint32:
      out.AppendFormat("%s = %u;\n", p, static_cast<unsigned>(DataDescLoad<uint32_t>(pSlot)));
      break;
    case kClassId_Sint8:
      out.AppendFormat("%s = %d;\n", p, static_cast<int>(DataDescLoad<int8_t>(pSlot)));
      break;
    case kClassId_Sint16:
      out.AppendFormat("%s = %d;\n", p, static_cast<int>(DataDescLoad<int16_t>(pSlot)));
      break;
    case kClassId_Sint32:
      out.AppendFormat("%s = %d;\n", p, static_cast<int>(DataDescLoad<int32_t>(pSlot)));
      break;
    case kClassId_Uint64:
    case kClassId_Sint64: {
      // Printed as two 32-bit halves of eight hex digits, so an unsigned 4294967298 gives
      // 0x0000000100000002. For Sint64 a plus or minus goes in front, while the digits remain the
      // raw bits.
      const uint64_t uValue = DataDescLoad<uint64_t>(pSlot);
      const char* pszSign = m_Type == kClassId_Uint64 ? "" : (static_cast<int64_t>(uValue) < 0 ? "-" : "+");
      out.AppendFormat("%s = %s0x%.8X%.8X;\n", p, pszSign, static_cast<unsigned>(uValue >> 32),
                       static_cast<unsigned>(uValue & 0xFFFFFFFFu));
      break;
    }
    case kClassId_Float32:
    case kClassId_Float64:
      // The line is built in three steps because the number comes from DataDescAppendFixed, which
      // keeps the decimal point the same in every locale.
      out.AppendFormat("%s = ", p);
      DataDescAppendFixed(out, m_Type == kClassId_Float32 ? static_cast<double>(DataDescLoad<float>(pSlot))
                                                          : DataDescLoad<double>(pSlot));
      out += ";\n";
      break;
    case kClassId_String:
      out.AppendFormat("%s = \"%s\";\n", p, static_cast<const XtsString*>(pSlot)->GetText());
      break;
    case kClassId_Buffer:
      out.AppendFormat("%s[] = %u bytes\n", p, static_cast<unsigned>(static_cast<const DataBuffer*>(pSlot)->GetCount()));
      break;
    case kClassId_Vector:
      out.AppendFormat("%s[] =\n", p);
      break;
    default:
      // A null reference is a normal value for an object field, so it is tested before the name is
      // asked for.
      if (const ObjectImpl* pObject = DataDescLoad<ObjectImpl*>(pSlot))
        out.AppendFormat("%s = %s\n", p, pObject->GetDebugName());
      else
        out.AppendFormat("%s = [null]\n", p);
      break;
  }
}

}  // namespace QebPlatform
