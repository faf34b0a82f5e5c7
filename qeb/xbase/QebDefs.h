// Base declarations shared by every engine module: result codes, the three
// base interfaces and GUID comparison.
//
// Every engine operation that can fail returns a 32-bit result code: negative
// means failure, zero or positive success (S_FALSE is a success that answers
// "no"). Interfaces and classes are named by 16-byte GUIDs in the Windows
// layout (sys/base/SysGuid.h). The implementation of objects (reference
// counts, interface maps, counted pointers) lives with the object model.
#pragma once

#include <cstdint>

#include "sys/base/SysGuid.h"
#include "sys/base/SysTypes.h"

// ---------------------------------------------------------------------------
// Result codes
// ---------------------------------------------------------------------------

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = SysResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = SysResult(0x80004002u);
inline constexpr HRESULT E_POINTER = SysResult(0x80004003u);
inline constexpr HRESULT E_FAIL = SysResult(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = SysResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = SysResult(0x80070057u);

// The success test used at every call site: not negative is success.
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

// Marks a printf-style function so that the compiler checks its callers:
// QEB_PRINTF_FORMAT(index of the format, index of the first argument), with
// the implicit this of a member counted as 1. Use 0 for a va_list form.
#define QEB_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))

// ---------------------------------------------------------------------------
// GUIDs
// ---------------------------------------------------------------------------

// Compares two GUIDs as four 32-bit words, first to last, stopping at the
// first difference. A null pointer is reported (as the null-buffer check of
// QebMemcmp) and compares unequal.
bool QebIsEqualGUID(const GUID* pA, const GUID* pB);
inline bool QebIsEqualGUID(const GUID& a, const GUID& b) { return QebIsEqualGUID(&a, &b); }

// Interface ids of the base interfaces.
inline constexpr GUID IID_IXUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr GUID IID_IXTypedObject = {0xE5B71E46, 0x7A76, 0x4972, {0x82, 0x8C, 0x31, 0xC9, 0xA5, 0xE1, 0x21, 0x1F}};
inline constexpr GUID IID_IXSerializable = {0xE35375C1, 0xD2B2, 0x4035, {0xBB, 0xD9, 0x2A, 0xFC, 0x79, 0x51, 0x44, 0xA4}};

// ---------------------------------------------------------------------------
// Base interfaces
// ---------------------------------------------------------------------------

class QebClass;
class IXObjectOutputStream;
class IXObjectInputStream;

// Root interface of every engine object.
class IXUnknown {
 public:
  virtual ~IXUnknown() = default;
  // Answers the interface named by iid through *ppOut (with a reference
  // added), or E_NOINTERFACE / E_POINTER.
  virtual HRESULT QueryInterface(const GUID& iid, void** ppOut) = 0;
  // Returns the count as it was before the increment.
  virtual uint32_t AddRef() = 0;
  // Returns the count after the decrement; the object goes at zero.
  virtual uint32_t Release() = 0;
};

// An object that knows its class record.
class IXTypedObject : public IXUnknown {
 public:
  virtual QebClass* GetClass() = 0;
};

// An object that writes itself to and reads itself from object streams.
class IXSerializable : public IXTypedObject {
 public:
  virtual HRESULT SerialiseOut(IXObjectOutputStream* pStream) = 0;
  virtual HRESULT SerialiseIn(IXObjectInputStream* pStream) = 0;
};
