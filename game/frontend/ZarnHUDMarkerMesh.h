// One of the HUD's mesh markers as it is drawn: the mesh instance in the
// markers' layer, its "Go" clip, and for a tinted marker the tint of its
// material's shader. The HUD places it in screen pixels (the layer's
// camera is the HUD's pixel view, about the screen's middle, y up).
//
// The tint: the shader is found by the material's name; the scene
// library's shader keeps attributes only, so the mesh's data cannot carry
// the tint itself, and the first load of the mesh gives its shader one
// ("TintColor", white), which the plain-shape programs multiply by.
//
// Drawing state only: nothing here reaches the logic. Main thread.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XMeshInstance.h"

class XUniformVector4f;

class ZarnHUDMarkerMesh {
 public:
  static constexpr const char* kTintUniform = "TintColor";

  ZarnHUDMarkerMesh() = default;
  ZarnHUDMarkerMesh(const ZarnHUDMarkerMesh&) = delete;
  ZarnHUDMarkerMesh& operator=(const ZarnHUDMarkerMesh&) = delete;
  ~ZarnHUDMarkerMesh() { Release(); }

  // Makes the instance of the mesh in the layer, hidden and unturned, and
  // finds its "Go" clip and, with a material, the tint. A mesh that cannot
  // be made is reported ("XSUCCEEDED(hRes)") and answers false; a tinted
  // marker whose material is not in the mesh reports "Failed to find tint
  // uniform!!" and answers false (the mesh stays, untinted).
  bool Load(const char* pszMesh, const char* pszLayer, const char* pszMaterial);
  // A mesh that could not be made is not asked for again (nor reported
  // again) until Release.
  bool HasFailed() const { return m_bFailed; }
  // Drops the instance and the tint; the next Load makes them again.
  void Release();
  bool IsLoaded() const { return m_pMesh.Get() != nullptr; }
  bool HasTint() const { return m_pTint != nullptr; }
  XMeshInstance* Get() const { return m_pMesh.Get(); }

  void SetVisible(bool bVisible);
  // Position in the layer's pixels, turned by the rotation (radians, about
  // x, then y, then z) and scaled.
  void Place(float fX, float fY, float fZ, const float afRotation[3], const float afScale[3]);
  void SetTint(const float afColour[4]);
  const float* GetTint() const;
  // Plays "Go" from its start at its own speed: looping, or once.
  void StartGo(bool bLoop);
  // Holds "Go" still at a share (0..1) of its length.
  void HoldGo(float fShare);
  bool HasGo() const { return m_bHasGo; }

 private:
  QebPtr<XMeshInstance> m_pMesh;
  XUniformVector4f* m_pTint = nullptr;  // the shader's (the mesh holds it)
  uint32_t m_uGo = 0;
  bool m_bHasGo = false;
  int32_t m_iGoHandle = -1;
  bool m_bFailed = false;
};
