// A graphical resource descriptor: the shared, loaded definition of a
// resource, registered by name in the graphical resource manager. Instances
// come from the kind's pool (XResourcePool); the base descriptor answers
// kind 6 ("Base Class") and has no pool of its own.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class IXResourcePool;
class XContainer;
class XResourceInstance;

inline constexpr GUID CLSID_XBaseResourceDescriptor = {
    0x4DCD7EFF, 0xE238, 0x4182, {0x88, 0x28, 0xCD, 0x94, 0x0A, 0x39, 0xD1, 0x37}};
inline constexpr GUID IID_IXBaseResourceDescriptor = {
    0x7A4E0D93, 0x16BC, 0x4F28, {0x8B, 0x5D, 0xC2, 0x61, 0x09, 0xFA, 0x3E, 0x87}};

class IXBaseResourceDescriptor : public IXSerializable {};

class XBaseResourceDescriptor : public QebObject<IXBaseResourceDescriptor, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XBaseResourceDescriptor)
  QEB_BEGIN_INTERFACE_MAP(XBaseResourceDescriptor)
  QEB_INTERFACE_ENTRY(IID_IXBaseResourceDescriptor, IXBaseResourceDescriptor)
  QEB_INTERFACE_ENTRY(IID_IXSerializable, IXBaseResourceDescriptor)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXBaseResourceDescriptor)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr int32_t kBaseType = 6;

  XBaseResourceDescriptor() = default;
  ~XBaseResourceDescriptor() override = default;

  // "BaseDescVersion", "ResourceId", "SectionId" and, from version 2 on,
  // "CreationTime". A descriptor read from version 1 is written as version
  // 1 again, so that it reads back with the same fields.
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;
  // Base: "false", E_NOTIMPL.
  virtual HRESULT CopyFrom(XBaseResourceDescriptor* pOther);
  virtual int32_t GetType() const { return kBaseType; }
  virtual const char* GetTypeName() const { return "Base Class"; }
  const char* GetId() const { return GetResourceId(); }
  virtual HRESULT Load();
  virtual HRESULT PostLoad() { return 0; }
  virtual HRESULT ReleaseData();
  // Base: counts one more instance (modulo 2^15); every kind calls it after
  // handing out an instance.
  virtual HRESULT CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime);
  // Base: counts one instance less; every kind calls it first.
  virtual HRESULT DestroyInstance(XResourceInstance* pInstance);
  virtual HRESULT OnInstanceReleased(XResourceInstance*) { return 0; }
  bool IsLoaded() const { return (m_uFlags & 1u) != 0; }
  const char* GetResourceId() const { return m_strResourceId.c_str(); }
  void SetResourceId(const char* pszName) { m_strResourceId = pszName; }
  uint8_t& GetSectionId() { return m_uSectionId; }
  uint8_t GetSectionId() const { return m_uSectionId; }
  uint16_t GetInstanceCount() const { return m_uInstanceCount; }
  // The pool index of the first instance of this descriptor in use, or -1.
  virtual int32_t GetFirstInstancePosition() const { return 0; }
  // The instance at the position; the position moves to the next instance
  // of this descriptor, -1 at the end. Base: "false", -1, null.
  virtual XResourceInstance* GetNextInstance(int32_t& rPos) const;
  void SetCreationTime(uint64_t uTime) { m_uCreationTime = uTime; }
  uint64_t GetCreationTime() const { return m_uCreationTime; }
  uint32_t GetVersion() const { return m_uVersion; }
  // Tools only: the format version written (1 leaves out the creation time).
  void SetVersion(uint32_t uVersion) { m_uVersion = uVersion; }

 protected:
  // The Load and PostLoad of the kinds with nothing else to load: Load marks
  // the descriptor loaded (reported, E_FAIL, when it is already); PostLoad
  // answers 0 when it is loaded (reported, E_FAIL, when not).
  HRESULT LoadOnce();
  HRESULT PostLoadWhenLoaded();
  // The only child of a template group (an interior node), or null,
  // reported as "uNumChildren == 1", when the group holds not exactly one.
  static XContainer* OnlyChildOf(IXSerializable* pGroup);
  // Gives what a bitmap or sprite set read from the stream its transparency
  // classes and the render states those need: the update-transparency
  // action, then the init-transparency action, each made by class id. They
  // run once the stream has read the whole graph, as only then are its
  // references complete (pictures, texture maps), or at once on a stream
  // that cannot say when. Null does nothing.
  static void PrepareTransparency(IXObjectInputStream* pStream, IXSerializable* pLoaded);
  // The six 16-bit frame-layout fields that bitmaps and sprite sets store in
  // this order: "Flags", "FramesAcross", "FramesUp", "FrameWidth",
  // "FrameHeight", "NumFrames".
  static HRESULT WriteFrameLayout(IXObjectOutputStream* pStream, const uint16_t* const apFields[6]);
  static HRESULT ReadFrameLayout(IXObjectInputStream* pStream, uint16_t* const apFields[6]);
  void SetLoaded(bool bLoaded) { m_uFlags = static_cast<uint8_t>(bLoaded ? (m_uFlags | 1u) : (m_uFlags & ~1u)); }
  // The pooled creation every kind shares: pops an instance of the pool,
  // puts it in the caller's pointer (releasing what it held), initialises it
  // and counts it. E_FAIL, reported, when the pool is empty; a failed
  // initialisation is the answer; else, with an instance callback, the
  // callback's result for the instance.
  HRESULT CreatePooledInstance(IXResourcePool& rPool, XResourceInstance*& rpInstance, const char* pszLayerNames,
                               bool bRealtime, HRESULT (*pfnInstanceCallback)(IXUnknown*) = nullptr);
  // The pooled destruction every kind shares: uncounts the instance and
  // pushes it back.
  HRESULT DestroyPooledInstance(IXResourcePool& rPool, XResourceInstance* pInstance);
  int32_t FirstPooledPosition(const IXResourcePool& rPool) const;
  XResourceInstance* NextPooledInstance(const IXResourcePool& rPool, int32_t& rPos) const;
  // Prints "<kind> --> ID[index][type][descriptor id]" for each instance in
  // use, in pool order, to the debug print; answers the pool size.
  static uint32_t DumpPooledInstances(const IXResourcePool& rPool, const char* pszKind);

 private:
  uint32_t m_uVersion = 2;
  XString m_strResourceId;
  uint8_t m_uSectionId = 0;
  uint64_t m_uCreationTime = 0;
  uint8_t m_uFlags = 0;
  uint16_t m_uInstanceCount = 0;  // 15 bits used
};
