// Values of every primitive type are parsed from text out of data files:
// whatever the text, parsing writes only within the value and never turns
// text into a pointer other than null.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qeb/xbase/XPrimitiveTypes.h"
#include "qeb/xbase/XString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at the first NUL by the parsers
  static const char* const kNames[] = {"kModeOff", "kModeOn", "kModeAuto", nullptr};
  for (uint32_t i = 0; i < XBase::kPrimitiveTypeCount; ++i) {
    XBase::PrimitiveTypeInfo* pType = XBase::GetPrimitiveType(i);
    if (pType == &XBase::StringTypeInfo::c_Instance) {
      XString s;
      pType->FromString(&s, text.c_str(), nullptr);
      if (std::strcmp(s.c_str(), text.c_str()) != 0) std::abort();
      continue;
    }
    alignas(16) unsigned char buf[32];
    std::memset(buf, 0xA5, sizeof(buf));
    const uint32_t uSize = pType->GetSize();
    void* pValue = buf + 8;
    if (pType == &XBase::PointerTypeInfo::c_Instance || pType == &XBase::InterfaceTypeInfo::c_Instance) {
      void* p = buf;  // a non-null value that text must not replace by anything but null
      std::memcpy(pValue, &p, sizeof(p));
    }
    const HRESULT hr = pType->FromString(pValue, text.c_str(), kNames);
    for (uint32_t b = 0; b < 8; ++b)
      if (buf[b] != 0xA5 || buf[8 + uSize + b] != 0xA5) std::abort();
    if (pType == &XBase::PointerTypeInfo::c_Instance || pType == &XBase::InterfaceTypeInfo::c_Instance) {
      void* p;
      std::memcpy(&p, pValue, sizeof(p));
      if (p != nullptr && p != buf) std::abort();
      if (SUCCEEDED(hr) != (p == nullptr)) std::abort();
    }
    if (pType == &XBase::EnumTypeInfo::c_Instance && SUCCEEDED(hr)) {
      uint32_t v;
      std::memcpy(&v, pValue, 4);
      if (v >= 3) std::abort();
    }
    XString out;
    pType->ToString(out, pValue, nullptr);
  }
  return 0;
}
