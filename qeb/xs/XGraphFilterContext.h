// XGraphFilterContext: a dictionary from names to (object, number) pairs for
// the users of graph filters. Names are ordered byte-wise (case-sensitive).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xs/XSClassIds.h"

inline constexpr GUID IID_IXGraphFilterContext = {
    0xDD7AB6C0, 0x1AF9, 0x40E6, {0xAB, 0xA4, 0x3B, 0x9E, 0xD6, 0x7F, 0xFF, 0x76}};

class IXGraphFilterContext : public IXTypedObject {
 public:
  // Creates the entry if needed; the object is referenced, the old one
  // released. 0.
  virtual HRESULT SetValue(const char* pszName, IXUnknown* pObject, int32_t iNumber) = 0;
  // The entry's object, no reference added; null when absent.
  virtual IXUnknown* GetValue(const char* pszName) = 0;
  virtual HRESULT Clear() = 0;
  // E_FAIL when absent.
  virtual HRESULT RemoveValue(const char* pszName) = 0;
  // The sum of every entry's number (32-bit, wrapping).
  virtual int32_t GetTotal() = 0;
};

class XGraphFilterContext : public QebObject<IXGraphFilterContext, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XGraphFilterContext)
  QEB_BEGIN_INTERFACE_MAP(XGraphFilterContext)
    QEB_INTERFACE_ENTRY(IID_IXGraphFilterContext, IXGraphFilterContext)
    QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXGraphFilterContext)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXGraphFilterContext)
  QEB_END_INTERFACE_MAP()

 public:
  XGraphFilterContext() = default;
  ~XGraphFilterContext() override;

  HRESULT SetValue(const char* pszName, IXUnknown* pObject, int32_t iNumber) override;
  IXUnknown* GetValue(const char* pszName) override;
  HRESULT Clear() override;
  HRESULT RemoveValue(const char* pszName) override;
  int32_t GetTotal() override;

 private:
  struct Value {
    IXUnknown* pObject = nullptr;  // counted
    int32_t iNumber = 0;
  };
  // std::string orders by unsigned bytes.
  std::map<std::string, Value> m_Values;
};
