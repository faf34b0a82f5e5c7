// Docket: the game's handle of a data page.
//
// Fields are named; every getter and setter answers true when the page
// answered kResult_Success, and a getter writes its variable only then. An
// empty handle answers false (and changes nothing). Strings, byte blocks and
// vectors are shared with the page, nested pages are held by reference.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataDescImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class DataPageImpl;

class Docket : public TypedHandle<DataPageImpl, kClassId_DataPage> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Docket() = default;
  Docket(const Docket&) = default;
  Docket(Docket&&) noexcept = default;
  ~Docket() = default;
  Docket& operator=(const Docket&) = default;
  Docket& operator=(Docket&&) noexcept = default;

  bool GetBool(const char* pszName, bool& bValue) const;
  bool GetSint8(const char* pszName, int8_t& iValue) const;
  bool GetUint8(const char* pszName, uint8_t& uValue) const;
  bool GetSint16(const char* pszName, int16_t& iValue) const;
  bool GetUint16(const char* pszName, uint16_t& uValue) const;
  bool GetSint32(const char* pszName, int32_t& iValue) const;
  bool GetUint32(const char* pszName, uint32_t& uValue) const;
  bool GetSint64(const char* pszName, int64_t& iValue) const;
  bool GetUint64(const char* pszName, uint64_t& uValue) const;
  bool GetFloat32(const char* pszName, float& fValue) const;
  bool GetFloat64(const char* pszName, double& dValue) const;
  bool GetString(const char* pszName, XtsString& text) const;
  bool GetBuffer(const char* pszName, DataBuffer& buffer) const;
  // The nested page, or an empty docket for a null field.
  bool GetDocket(const char* pszName, Docket& docket) const;
  // The elements as dockets (an empty one for a null element); the list is
  // emptied first in every case. The page's revision grows by 1.
  bool GetVector(const char* pszName, std::vector<Docket>& list) const;

  bool SetBool(const char* pszName, bool bValue);
  bool SetSint8(const char* pszName, int8_t iValue);
  bool SetUint8(const char* pszName, uint8_t uValue);
  bool SetSint16(const char* pszName, int16_t iValue);
  bool SetUint16(const char* pszName, uint16_t uValue);
  bool SetSint32(const char* pszName, int32_t iValue);
  bool SetUint32(const char* pszName, uint32_t uValue);
  bool SetSint64(const char* pszName, int64_t iValue);
  bool SetUint64(const char* pszName, uint64_t uValue);
  bool SetFloat32(const char* pszName, float fValue);
  bool SetFloat64(const char* pszName, double dValue);
  bool SetString(const char* pszName, XtsString text);
  bool SetBuffer(const char* pszName, DataBuffer buffer);
  // An empty docket stores null.
  bool SetDocket(const char* pszName, Docket docket);
  // A new vector of the dockets' pages (null for an empty docket).
  bool SetVector(const char* pszName, std::vector<Docket> list);

  // The page's dump at depth 1; empty for an empty handle.
  XString Dump() const;
  // "[Debug Only]"; empty for an empty handle.
  const char* GetDebugName() const;
  // A trace hook: writes nothing in this system.
  void Trace(const char* pszFormat, ...) const QEB_PRINTF_FORMAT(2, 3);
};

}  // namespace QebPlatform
