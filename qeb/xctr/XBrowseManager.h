// The browse manager: a single instance registered with the root object
// manager under its class id. Browsing is not offered by this system: every
// operation does nothing and reports success (slot 11 reports failure), so
// callers that hold the manager keep working.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID IID_IXBrowseManager = {
    0xDECC1F33, 0x114E, 0x4F28, {0xB3, 0xC4, 0x99, 0xAC, 0xCB, 0xED, 0x7C, 0xDF}};
inline constexpr GUID CLSID_XBrowseManager = {
    0x16A6BC96, 0x1E3A, 0x4673, {0x94, 0xC0, 0xA4, 0x2D, 0x89, 0xB3, 0x6A, 0xC3}};

class IXBrowseManager : public IXUnknown {
 public:
  virtual HRESULT Operation4(void* a, void* b, void* c) = 0;
  virtual HRESULT Operation5(void* a) = 0;
  virtual HRESULT Operation6(void* a, void* b) = 0;
  virtual HRESULT Operation7() = 0;
  virtual HRESULT Operation8(void* a, void* b, void* c) = 0;
  virtual HRESULT Operation9(void* a, void* b) = 0;
  virtual HRESULT Operation10(void* a) = 0;
  virtual HRESULT Operation11(void* a, void* b) = 0;  // E_FAIL
  virtual HRESULT Operation12() = 0;
  virtual HRESULT Operation13(void* a, void* b) = 0;
  virtual HRESULT Operation14() = 0;
  virtual QebClass* GetClass() = 0;
};

class XBrowseManager : public QebObject<IXBrowseManager, QEB::OnHeap>, public QebSingleton<XBrowseManager> {
  QEB_BEGIN_INTERFACE_MAP(XBrowseManager)
    QEB_INTERFACE_ENTRY(IID_IXBrowseManager, IXBrowseManager)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXBrowseManager)
  QEB_END_INTERFACE_MAP()

 public:
  static QebSingletonClass c_class;
  QebClass* GetClass() override { return &c_class; }

  XBrowseManager() = default;
  ~XBrowseManager() override;

  HRESULT Operation4(void*, void*, void*) override { return S_OK; }
  HRESULT Operation5(void*) override { return S_OK; }
  HRESULT Operation6(void*, void*) override { return S_OK; }
  HRESULT Operation7() override { return S_OK; }
  HRESULT Operation8(void*, void*, void*) override { return S_OK; }
  HRESULT Operation9(void*, void*) override { return S_OK; }
  HRESULT Operation10(void*) override { return S_OK; }
  HRESULT Operation11(void*, void*) override { return E_FAIL; }
  HRESULT Operation12() override { return S_OK; }
  HRESULT Operation13(void*, void*) override { return S_OK; }
  HRESULT Operation14() override { return S_OK; }

 private:
  struct Entry {
    IXUnknown* pObject;
    XString strA;
    XString strB;
  };
  // Collections the operations would fill; they stay empty.
  std::vector<Entry> m_Entries;
  std::vector<IXUnknown*> m_Objects;
  std::vector<IXUnknown*> m_Others;
};
