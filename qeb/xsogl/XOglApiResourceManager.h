// The OpenGL API resource manager: ties driver objects to the engine objects
// that own them. Add stores a new counted XOglApiResource in the owner's
// dynamic field "OpenGLHandle" and tracks the owner; Remove clears the field
// (the resource's last release deletes the driver objects). ReleaseAll
// removes every owner and deletes the shader objects of removed programs
// (context loss, shutdown); ReleaseVolatile removes the buffer-bearing
// owners (and, with the switch on, textures not marked to keep) when the
// render manager flushes. Render thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

class IXDxRefDescriptor;
class XContainer;
class XOglApiResource;
class XPsShaderPrototype;

inline constexpr GUID CLSID_XOglApiResourceManager = {
    0xA8D2C872, 0x3DA9, 0x4BCB, {0xAC, 0xA2, 0x81, 0x06, 0xFE, 0xDD, 0xF2, 0x98}};

class XOglApiResourceManager : public QebObject<IXTypedObject, QEB::OnHeap>,
                               public QebSingleton<XOglApiResourceManager> {
  QEB_DECLARE_SINGLETON_CLASS(XOglApiResourceManager)
  QEB_BEGIN_INTERFACE_MAP(XOglApiResourceManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXTypedObject)
  QEB_END_INTERFACE_MAP()

 public:
  XOglApiResourceManager();
  ~XOglApiResourceManager() override;

  // The singleton, made through the object manager on first use.
  static XOglApiResourceManager* GetInstance();

  // Each Add replaces a resource the owner already holds; each returns 0.
  HRESULT AddTexture(XContainer* pCtr, uint32_t uName) { return Add(pCtr, 0, uName); }
  HRESULT RemoveTexture(XContainer* pCtr) { return Remove(pCtr); }
  HRESULT AddNamed(XContainer* pCtr, uint32_t uName) { return Add(pCtr, 2, uName); }
  HRESULT RemoveNamed(XContainer* pCtr) { return Remove(pCtr); }
  HRESULT AddShader(XContainer* pCtr, uint32_t uName) { return Add(pCtr, 3, uName); }
  HRESULT RemoveShader(XContainer* pCtr) { return Remove(pCtr); }
  HRESULT AddProgram(XContainer* pCtr, uint32_t uName) { return Add(pCtr, 4, uName); }
  HRESULT RemoveProgram(XContainer* pCtr) { return Remove(pCtr); }
  HRESULT AddFramebuffer(XContainer* pCtr, uint32_t uName) { return Add(pCtr, 5, uName); }
  HRESULT RemoveFramebuffer(XContainer* pCtr) { return Remove(pCtr); }
  HRESULT AddVertexStreams(XContainer* pCtr, uint32_t uName) { return Add(pCtr, 6, uName); }
  HRESULT RemoveVertexStreams(XContainer* pCtr) { return Remove(pCtr); }
  HRESULT AddGeometry(XContainer* pCtr, uint32_t uName) { return Add(pCtr, 7, uName); }
  HRESULT RemoveGeometry(XContainer* pCtr) { return Remove(pCtr); }
  HRESULT AddBuffer(XContainer* pCtr, uint32_t uName) { return Add(pCtr, 8, uName); }
  HRESULT RemoveBuffer(XContainer* pCtr) { return Remove(pCtr); }

  void TrackOwner(XContainer* pCtr);
  // The last owner takes the place of the one removed.
  void UntrackOwner(XContainer* pCtr);
  // Appends the record (program, three stage shaders) unless a release-all runs.
  void QueueShaderDeletion(uint32_t uProgram, uint32_t uShader1, uint32_t uShader2, uint32_t uShader3);
  HRESULT ReleaseAll();
  HRESULT ReleaseVolatile();
  bool GetReleaseTexturesOnReset() const { return m_bReleaseTexturesOnReset; }
  void SetReleaseTexturesOnReset(bool bRelease) { m_bReleaseTexturesOnReset = bRelease; }
  // Whether textures are uploaded reduced (large single-level images
  // halved, multi-level ones without their top level).
  bool GetReduceTextures() const { return m_bReduceTextures; }
  void SetReduceTextures(bool bReduce) { m_bReduceTextures = bReduce; }
  // The driver name of the owner's resource; 0 when it has none.
  uint32_t GetName(XContainer* pCtr);

  // The owner's resource, or null.
  XOglApiResource* GetResource(XContainer* pCtr);
  bool IsReleasingAll() const { return m_bReleasingAll; }
  const std::vector<XContainer*>& GetOwners() const { return m_Owners; }
  size_t GetPendingProgramCount() const { return m_PendingPrograms.size(); }
  size_t GetPendingShaderCount() const { return m_PendingShaders.size(); }
  // Release-all runs since start-up (for the log and tests).
  uint32_t GetReleaseCount() const { return m_uReleases; }

 private:
  HRESULT Add(XContainer* pCtr, int32_t iKind, uint32_t uName);
  HRESULT Remove(XContainer* pCtr);

  IXDxRefDescriptor* m_pHandleField = nullptr;
  std::vector<XContainer*> m_Owners;
  std::vector<XPsShaderPrototype*> m_PendingPrograms;  // one reference each
  std::vector<std::array<uint32_t, 4>> m_PendingShaders;
  bool m_bReleaseTexturesOnReset = false;
  bool m_bReduceTextures = false;
  bool m_bReleasingAll = false;
  uint32_t m_uReleases = 0;
};
