// A graphical resource descriptor: a named resource from which instances
// are made. The descriptor keeps its live instances.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_XBaseResourceDescriptor = {
    0x4DCD7EFF, 0xE238, 0x4182, {0x88, 0x28, 0xCD, 0x94, 0x0A, 0x39, 0xD1, 0x37}};
inline constexpr GUID IID_IXResourceDescriptor = {
    0x7A4E0D93, 0x16BC, 0x4F28, {0x8B, 0x5D, 0xC2, 0x61, 0x09, 0xFA, 0x3E, 0x87}};
inline constexpr GUID CLSID_XResourceInstance = {
    0xC51F7B28, 0x3D64, 0x49E0, {0xA2, 0x9F, 0x84, 0x0E, 0x6B, 0x13, 0x5C, 0xD7}};

class XBaseResourceDescriptor;

class IXResourceDescriptor : public IXTypedObject {
 public:
  virtual const XString& GetName() const = 0;
  // A new instance (one reference for the caller) or a failure code.
  virtual HRESULT CreateInstance(IXUnknown** ppInstance, uint32_t uArgA, uint32_t uArgB) = 0;
};

// One instance of a descriptor; it leaves its descriptor's list when it goes.
class XResourceInstance : public QebObject<IXTypedObject, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XResourceInstance)
  QEB_BEGIN_INTERFACE_MAP(XResourceInstance)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTypedObject)
  QEB_END_INTERFACE_MAP()

 public:
  XResourceInstance() = default;
  ~XResourceInstance() override;

  XBaseResourceDescriptor* GetDescriptor() const { return m_pDescriptor; }
  uint32_t GetArgA() const { return m_uArgA; }
  uint32_t GetArgB() const { return m_uArgB; }

 private:
  friend class XBaseResourceDescriptor;
  XBaseResourceDescriptor* m_pDescriptor = nullptr;  // null once the descriptor went
  uint32_t m_uArgA = 0;
  uint32_t m_uArgB = 0;
};

class XBaseResourceDescriptor : public QebObject<IXResourceDescriptor, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XBaseResourceDescriptor)
  QEB_BEGIN_INTERFACE_MAP(XBaseResourceDescriptor)
  QEB_INTERFACE_ENTRY(IID_IXResourceDescriptor, IXResourceDescriptor)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXResourceDescriptor)
  QEB_END_INTERFACE_MAP()

 public:
  XBaseResourceDescriptor() = default;
  ~XBaseResourceDescriptor() override;

  void SetName(const XString& strName) { m_strName = strName; }
  const XString& GetName() const override { return m_strName; }
  HRESULT CreateInstance(IXUnknown** ppInstance, uint32_t uArgA, uint32_t uArgB) override;

  uint32_t CountInstances() const { return static_cast<uint32_t>(m_Instances.size()); }
  // The n-th live instance (oldest first), or null.
  XResourceInstance* GetInstance(uint32_t n) const { return n < m_Instances.size() ? m_Instances[n] : nullptr; }

  // Uses of the named resource (FindResourceDescriptor adds one,
  // ReleaseResource drops one).
  uint32_t GetUseCount() const { return m_uUses; }
  void AddUse() { ++m_uUses; }
  bool DropUse();

 private:
  friend class XResourceInstance;
  XString m_strName;
  std::vector<XResourceInstance*> m_Instances;
  uint32_t m_uUses = 0;
};
