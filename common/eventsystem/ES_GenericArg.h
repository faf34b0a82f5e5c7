// The descriptor of one argument of an event function: its name, its type
// name (or an enumeration's name), the function member that holds the value
// and the value's size. The editor shows and edits arguments through these
// descriptors, and the event-system files save and load them generically.
//
// Value types: any enumeration (a 32-bit signed value), "float32",
// "XVector2f", "XVector3f", "XVector4f" (2, 3 or 4 floats), "bool",
// "uint32", "int32", "XID" (the 32 bits of the id), "XString" and
// "RTMessageIndex" (an unsigned trigger-message number).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/eventsystem/ES_JsonDocument.h"
#include "qeb/xbase/XString.h"

namespace Json {
class Value;
}

class ES_GenericArg {
 public:
  // The longest text argument read, in bytes.
  static constexpr size_t kMaxTextBytes = 255;

  ES_GenericArg() = default;
  // pValue is the function's own member; the descriptor does not own it.
  ES_GenericArg(const char* pszName, const char* pszType, void* pValue, bool bIsEnum, uint32_t uSize);

  // Writes v["ES_GenericArg"] with the name, type, enumeration flag, size
  // and "value". False (after the four descriptor keys, reported) for a
  // type this system cannot store.
  bool SaveJSON(Json::Value& v) const;
  // Reads "value" of v["ES_GenericArg"] by this descriptor's own type; a
  // stored name or type that differs is reported and the value read anyway.
  // Missing or malformed values read as 0, false or "".
  bool LoadJSON(const ES_JsonDocument::Node& v);

  const XString& GetName() const { return m_Name; }
  const XString& GetTypeName() const { return m_Type; }
  void* GetValue() const { return m_pValue; }
  bool IsEnum() const { return m_bIsEnum; }
  uint32_t GetSize() const { return m_Size; }

 private:
  XString m_Name;
  XString m_Type;
  void* m_pValue = nullptr;
  bool m_bIsEnum = false;
  uint32_t m_Size = 0;
};
