// A mesh resource: a graph set with the mesh's scene graph, its root node
// and its animation data (a skeletal clip library or a flip-book paper-clip
// library, and the info saying what the animation changes), the bundler's
// mesh flags and two callbacks resolved at load: the descriptor's stored
// and loaded side with its animation queries. Its instances (XMeshInstance)
// come from the kind's pool, sized from "GRM.MaxMeshes", created and
// destroyed under the descriptor's own lock. When its bundle is replaced
// while the game runs, its live instances move onto the new graph.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XResourcePool.h"

class IXGraphSet;
class XNode;
class XAnimInfo;
class XExpandedAnimInfo;
class XPaperClipLibrary;
class XAnimClipLibrary;

inline constexpr GUID CLSID_XMeshDescriptor = {
    0xA8E8B2DB, 0x0AC3, 0x4BF0, {0xA4, 0x76, 0x96, 0xF4, 0x7C, 0xF9, 0x24, 0xD2}};
// Graph-set type ids of the objects a mesh looks up.
inline constexpr GUID GUID_MeshClipLibrary = {0x39BDE95C, 0xE122, 0x4F19, {0xA2, 0x66, 0xD7, 0x2A, 0x21, 0xD7, 0x3D, 0x62}};
inline constexpr GUID GUID_MeshRootNode = {0xE4DBE66A, 0x86FA, 0x456B, {0xA7, 0x3F, 0xF9, 0x13, 0x0E, 0x12, 0xDF, 0xEB}};
inline constexpr GUID GUID_MeshAnimInfo = {0x3D10D7FF, 0xD39A, 0x4A65, {0xB0, 0x79, 0x6E, 0x21, 0xA6, 0x98, 0xD1, 0xF8}};
inline constexpr GUID GUID_MeshExpandedAnimInfo = {
    0xF6FC62BB, 0x9F83, 0x4DCB, {0x8E, 0x83, 0x6D, 0x1B, 0xE5, 0x1B, 0x84, 0xC1}};

class XMeshInstance;
extern template class XResourceKindPool<XMeshInstance, kRDT_Mesh>;

class XMeshDescriptor : public XBaseResourceDescriptor, public XResourceKindPool<XMeshInstance, kRDT_Mesh> {
  QEB_DECLARE_CLASS(XMeshDescriptor)
 public:
  static constexpr uint32_t kMeshDescriptorVersion = 1;
  static constexpr uint16_t kMeshFlagsLighting = 0x08;

  XMeshDescriptor();
  ~XMeshDescriptor() override;

  // The base fields, "MeshDescVersion", "GraphSet", "Flags", "SceneIndex"
  // (always -1), "InitCallbackNameIndex", "InitInstCallbackIndex",
  // "AnimInfo", "ExpandedAnimInfo", "GraphRootNode". A mesh whose paper-clip
  // library is complete is saved without its clip library, root node and
  // animation info. A version other than 1 is reported and read as 1; an
  // object of the wrong class is reported and dropped.
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;
  // Takes the other mesh's callbacks, marks itself loaded and resolves its
  // animation info, paper-clip library and root node from its own graph
  // set; E_FAIL (reported) when the graph set has no root node.
  HRESULT CopyFrom(XBaseResourceDescriptor* pOther) override;
  int32_t GetType() const override { return kRDT_Mesh; }
  const char* GetTypeName() const override { return "Mesh"; }
  // Resolves the callback indices through the manager's table.
  HRESULT Load() override;
  // Calls the init callback with the graph set (a negative result is the
  // answer) and resolves the paper-clip library again.
  HRESULT PostLoad() override;
  HRESULT ReleaseData() override;
  // The pooled creation; a failed initialisation is the answer, else the
  // instance callback's result for the instance (0 without one).
  HRESULT CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) override;
  HRESULT DestroyInstance(XResourceInstance* pInstance) override;
  int32_t GetFirstInstancePosition() const override;
  XResourceInstance* GetNextInstance(int32_t& rPos) const override;
  // The bundle replacement: each live instance of this mesh, under the
  // engine's global mutex (2000 ms), gets the new mesh's graph below its
  // graph node and the new clip library; an instance whose wait fails is
  // reported ("file changed callback made BUT fail to get mutex ! %s") and
  // keeps its graph. Then this mesh holds the new graph set, root node,
  // animation infos and paper-clip library (also with no instance live).
  // The instances moved go to puMoved. 0.
  HRESULT OnFileChanged(XMeshDescriptor* pNew, uint32_t* puMoved = nullptr);
  // Test hook: the global mutex's acquire and release (null: the engine's).
  using MutexAcquire = HRESULT (*)(int32_t iTimeoutMs);
  using MutexRelease = void (*)();
  static void SetGlobalMutexForTest(MutexAcquire pfnAcquire, MutexRelease pfnRelease);
  // Prints each instance in use, in pool order; answers the pool size.
  static uint32_t DumpInstances();

  // The expanded animation info, made from the older form when there is
  // none; its placement bit follows the flag. No reference is added.
  XExpandedAnimInfo* GetExpandedAnimInfo(bool bHasAnimatedPlacement);
  // The graph set's clip library, or null (no reference kept for the caller).
  XAnimClipLibrary* FindGraphObject() const;
  XPaperClipLibrary* GetPaperClipLibrary() const { return m_pPaperClipLibrary; }
  bool GetAnimatedAlpha() const;
  bool GetAnimatedColor() const;
  bool GetAnimatedPlacement() const;
  bool GetLighting() const { return (m_Flags & kMeshFlagsLighting) != 0; }
  // 0 with the index of the first clip of the name; an unknown name writes
  // 0 and answers E_FAIL; with no library at all E_FAIL and the index stays.
  HRESULT FindAnimation(const char* pszName, uint32_t* puIndex) const;
  uint32_t GetAnimationCount() const;
  // Seconds; an index past the clips is reported and answers E_FAIL.
  HRESULT GetAnimationLength(uint32_t uIndex, float* pfLength) const;
  HRESULT GetAnimationLength(const char* pszName, float* pfLength) const;
  HRESULT GetAnimationName(uint32_t uIndex, XString* pName) const;
  // The paper clip's position, -1 for an empty or unknown name.
  int32_t FindPaperClip(const char* pszName) const;

  IXGraphSet* GetGraphSet() const { return m_pGraphSet; }
  void SetGraphSet(IXGraphSet* pGraphSet);
  XNode* GetGraphRootNode() const { return m_pGraphRootNode; }
  XAnimInfo* GetAnimInfo() const { return m_pAnimInfo; }
  XResourceCallback GetInitCallback() const { return m_pfnInit; }
  XResourceCallback GetInstanceCallback() const { return m_pfnInstance; }
  static uint32_t GetDescriptorCount() { return c_uDescriptors; }

  uint32_t m_uMeshDescVersion = kMeshDescriptorVersion;
  uint16_t m_Flags = 0;
  int32_t m_iInitCallbackIndex = -1;
  int32_t m_iInstanceCallbackIndex = -1;

 private:
  void ResolvePaperClipLibrary();
  void ResolveAnimInfo();
  // The graph set's first object of the type id as a container of class T,
  // or null.
  template <class T>
  T* GraphObject(const GUID& type) const;

  IXGraphSet* m_pGraphSet = nullptr;  // one reference each below
  XNode* m_pGraphRootNode = nullptr;
  XAnimInfo* m_pAnimInfo = nullptr;
  XExpandedAnimInfo* m_pExpandedAnimInfo = nullptr;
  XPaperClipLibrary* m_pPaperClipLibrary = nullptr;
  XResourceCallback m_pfnInit = nullptr;
  XResourceCallback m_pfnInstance = nullptr;
  // Guards the creation and destruction of this mesh's instances.
  XTCriticalSection m_Lock;
  static inline uint32_t c_uDescriptors = 0;
};
