// Gui::MeshItemImpl: a leaf item that shows one animated 3-D mesh, and its
// handle Gui::MeshItem (front-end buttons, progress bars and overlay panels
// drive mesh children named "Mesh" through it).
//
// The mesh instance is created by the first Prepare after construction or
// a rebuild, in the current drawing mode's layers; Submit brings it to the
// front of those layers in draw order, gives it the item's transform,
// applies a pending uniform request and starts a requested animation.
// A failed creation (flag kMeshFlag_CreateFailed) is not retried until
// kBaseFlag_Rebuild is set again (SetMeshName, or a caller's flag change).
//
// Description, after the common header: scale x and y (floats; the item
// keeps their reciprocals as its factors), mesh name (length, bytes),
// animation name (length, bytes) started at the first Submit.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiPoint.h"
#include "game/gui/GuiText.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class XMeshInstance;

namespace Gui {

// Both axes scaled by the smaller of the item's width and height.
constexpr uint32_t kMeshFlag_KeepAspect = 0x00010000u;
// The last creation failed: no retry until the next rebuild.
constexpr uint32_t kMeshFlag_CreateFailed = 0x02000000u;

class MeshItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(MeshItemImpl, BaseItemImpl)

 public:
  explicit MeshItemImpl(Data* pReader);
  ~MeshItemImpl() override;
  static BaseItemImpl* Factory(Data* pReader);

  void Prepare() override;
  int32_t Submit(int32_t iOrder, const Placement& placement) override;
  void ReleaseResources() override;

  // A null or unchanged name does nothing; otherwise the next Prepare
  // builds the new mesh.
  void SetMeshName(const Text& name);
  Text GetMeshName() const { return m_MeshName; }
  // Started by the next Submit that has an instance; a start the instance
  // refuses is tried again at the following one.
  void PlayAnimation(const Text& name, bool bLoop, float fSpeed);
  void StopAnimation();
  // The instance's clip index, or -1 (no instance, or no such clip).
  int32_t FindAnimation(const char* pszName) const;
  // Seconds; 0 without an instance.
  float GetAnimationLength(int32_t iIndex) const;
  bool IsAnimationFinished() const;
  bool IsAnimationRequested() const { return !m_RequestedAnim.IsEmpty(); }
  Text GetPlayingAnimation() const { return m_PlayingAnim; }
  // Holds the mesh posed at (clip, time, weight) on every Submit and after
  // every rebuild, until another pose is set.
  void PlayAnimationIndex(int32_t iIndex, float fPosition, float fWeight);
  // Only on an instance with a colour set of its own.
  void SetColour(float fRed, float fGreen, float fBlue, float fAlpha);
  void SetScale(float fX, float fY) { m_Factors = Point(fX, fY); }
  Point GetScale() const { return m_Factors; }
  // The translation of the instance's transform; E_FAIL without one.
  HRESULT GetPosition(float (&afOut)[3]) const;
  // Sets a float uniform of the named material's shader. Without an
  // instance the request waits for the first Submit that has one; a newer
  // request replaces a waiting one (reported).
  void SetShaderUniform(const char* pszMaterial, const char* pszUniform, float fValue);
  bool HasUniformRequest() const { return m_pUniformRequest != nullptr; }

  XMeshInstance* GetInstance() const { return m_pInstance.Get(); }

 private:
  struct UniformRequest {
    std::string strMaterial;
    std::string strUniform;
    float fValue = 0.0f;
  };

  void DropInstance();
  void ApplyPose();
  void StartRequestedAnimation();
  // True when the shader was found; the uniform is set when it exists.
  bool ApplyUniform(const UniformRequest& request);

  Point m_Factors = Point(1.0f, 1.0f);
  Text m_MeshName;
  Text m_RequestedAnim;
  Text m_PlayingAnim;
  float m_fSpeed = 1.0f;
  float m_fPosePosition = 0.0f;
  float m_fPoseWeight = 0.0f;
  QebPtr<XMeshInstance> m_pInstance;
  int32_t m_iPlayingId = -1;
  int32_t m_iPoseIndex = -1;
  // A description's animation loops (nothing else sets the flag before the
  // first PlayAnimation).
  bool m_bLoop = true;
  std::unique_ptr<UniformRequest> m_pUniformRequest;
};

class MeshItem : public ItemHandle<MeshItemImpl> {
 public:
  using ItemHandle::ItemHandle;

  void SetMeshName(const Text& name) {
    if (Get()) Get()->SetMeshName(name);
  }
  Text GetMeshName() const { return Get() ? Get()->GetMeshName() : Text(); }
  void PlayAnimation(const Text& name, bool bLoop, float fSpeed) {
    if (Get()) Get()->PlayAnimation(name, bLoop, fSpeed);
  }
  void StopAnimation() {
    if (Get()) Get()->StopAnimation();
  }
  int32_t FindAnimation(const char* pszName) const { return Get() ? Get()->FindAnimation(pszName) : -1; }
  float GetAnimationLength(int32_t iIndex) const { return Get() ? Get()->GetAnimationLength(iIndex) : 0.0f; }
  bool IsAnimationFinished() const { return !Get() || Get()->IsAnimationFinished(); }
  bool IsAnimationRequested() const { return Get() && Get()->IsAnimationRequested(); }
  bool IsAnimationPending() const { return IsAnimationRequested(); }
  // The clip's index in the mesh's library: -1 before the mesh has loaded.
  int32_t GetAnimationIndex(const char* pszName) const { return FindAnimation(pszName); }
  // Holds the mesh at (clip, time, weight); remembered until the mesh
  // exists and applied again at every submit.
  void SetAnimation(int32_t iIndex, float fTime, float fWeight) { PlayAnimationIndex(iIndex, fTime, fWeight); }
  void PlayAnimationIndex(int32_t iIndex, float fPosition, float fWeight) {
    if (Get()) Get()->PlayAnimationIndex(iIndex, fPosition, fWeight);
  }
  void SetColour(float fRed, float fGreen, float fBlue, float fAlpha) {
    if (Get()) Get()->SetColour(fRed, fGreen, fBlue, fAlpha);
  }
  void SetScale(float fX, float fY) {
    if (Get()) Get()->SetScale(fX, fY);
  }
  HRESULT GetPosition(float (&afOut)[3]) const { return Get() ? Get()->GetPosition(afOut) : E_FAIL; }
  void SetShaderUniform(const char* pszMaterial, const char* pszUniform, float fValue) {
    if (Get()) Get()->SetShaderUniform(pszMaterial, pszUniform, fValue);
  }
};

}  // namespace Gui
