// A mesh instance's tinted material, coloured from the mesh's own colour
// channel. The content tool draws a model's tinted parts in a material of
// their own and gives the model a channel bone whose scale is the tint's
// red, green and blue (white at rest), which the model's clips pose. The
// instance shares its materials with every other instance of the mesh, so
// the tint takes a copy of the material for this instance alone, holding a
// "TintColor" uniform that the plain and skinned programs multiply their
// colour by, and Update() writes the channel's current pose into it.
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector3.h"

class XGroup;
class XSimpleShader;
class XTransform;
class XUniformVector4f;

class MeshTint {
 public:
  MeshTint() = default;
  ~MeshTint();
  MeshTint(const MeshTint&) = delete;
  MeshTint& operator=(const MeshTint&) = delete;

  // Takes the instance graph's skin shapes drawn in the named material onto a
  // copy of their own and finds the channel (a group of that name with a
  // transform core). False, nothing changed, when the graph has no shape in
  // that material or no such channel. Without a channel (null) the tint is
  // white until SetColour gives it a colour.
  bool Attach(XGroup* pInstanceRoot, const char* pszMaterial, const char* pszChannel);
  // Forgets the instance (its graph keeps the copy it was given).
  void Release();
  bool IsAttached() const { return m_pTint != nullptr; }

  // The channel's pose as the tint (its scale, clamped to 0..1); nothing
  // without a channel.
  void Update();
  // The tint given as it stands (alpha included); nothing when unattached.
  void SetColour(float fRed, float fGreen, float fBlue, float fAlpha);
  // The colour the tinted shapes are drawn in; white when unattached.
  XVector3f GetColour() const;
  // The copy's uniform; null when unattached.
  const XUniformVector4f* GetUniform() const { return m_pTint; }
  // How many shapes draw in the copy.
  uint32_t GetShapeCount() const { return m_uShapes; }

 private:
  XSimpleShader* m_pShader = nullptr;  // counted
  XUniformVector4f* m_pTint = nullptr;  // the copy holds it
  XTransform* m_pChannel = nullptr;     // counted
  uint32_t m_uShapes = 0;
};
