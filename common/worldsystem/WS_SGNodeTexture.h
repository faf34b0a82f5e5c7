// One texture of the world resource manager placed in the level: a
// picture the size of the texture, drawn at the node's transform on the
// scene layer of its tier. Texture nodes are the landscape, background and
// foreground art; the baker turns them into the baked layers, the land
// state and the buildings.
#pragma once

#include <cstdint>

#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;
class SceneLayer;

class WS_SGNodeTexture : public WS_SGNodeBase {
 public:
  // Primitive kinds the node draws with.
  static constexpr uint32_t kKindPlain = 2;
  static constexpr uint32_t kKindTinted = 4;
  static constexpr uint32_t kKindSilhouette = 5;
  static constexpr uint32_t kKindBake = 8;

  WS_SGNodeTexture();
  ~WS_SGNodeTexture() override;

  XIDBase* Clone() const override;
  // The base part (its result not used), then "WS_SGNodeTexture": refused
  // when that object is missing or null.
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  // Bakeable, white, no draw flags, neither indestructible nor a
  // silhouette; outside the editing modes the cached texture is let go.
  void ResetToDefaults() override;
  // Kind 5 for a silhouette, else 8 while the world's baker bakes, else 2,
  // on the tier's layer with the draw flags and flag 2.
  bool Render() override;
  bool IsAvailable() const override { return true; }
  // False when inactive or invisible; else a tinted draw (kind 4) on the
  // overlay or the tier's layer, then the children when bRecurse.
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;
  void DrawBounds() override;
  void ReleaseLoadedTexture() override { ReleaseTexture(); }
  // Extra primitive flags passed with every draw (the baker's).
  virtual void SetDrawFlags(uint32_t uFlags) { m_uDrawFlags = uFlags; }
  // Copies the base part, the indestructible flag and the draw flags; the
  // copy prepares its own texture (nothing when given itself).
  void Assign(const WS_SGNodeTexture& other);

  // The texture resource of that file name becomes the node's resource; an
  // empty name does nothing, an unknown one warns and changes nothing.
  void SetTextureByFileName(const char* pszFileName);
  // The cached texture, else the resource of m_ResID looked up, cached and
  // prepared; the node takes its size (centred) once it has a handle. Null
  // (with a warning) when the resource is missing, or while it has no
  // texture handle.
  WSRM_Texture* GetTexture();
  // Stores the texture without acquiring it; a texture gives the node its
  // size.
  void SetTexture(WSRM_Texture* pTexture);
  // Outside the editing modes the cached texture is released and dropped.
  void ReleaseTexture();
  // The cached texture's collision rectangles: built once through the
  // texture table's collision callback, or cleared to be built again.
  void BuildCollisionRects();
  void ClearCollisionRects();
  // Collision-rectangle overlap with a texture, exclusion, dressing or
  // trigger node; false for any other kind or without rectangles.
  bool Overlaps(WS_SGNodeBase& other);
  // The debug picture of the node's rectangle and its collision rectangles
  // (built first when not ready): green, red when a dressing node of the
  // current graph overlaps the node.
  void DrawCollisionDebug();

  bool IsIndestructible() const { return m_bIndestructible; }
  void SetIndestructible(bool bIndestructible) { m_bIndestructible = bIndestructible; }
  bool IsWorldTextureSilhouette() const { return m_bWorldTextureSilhouette; }
  void SetWorldTextureSilhouette(bool bSilhouette) { m_bWorldTextureSilhouette = bSilhouette; }
  uint32_t GetDrawFlags() const { return m_uDrawFlags; }
  WSRM_Texture* GetCachedTexture() const { return m_pTextureResource; }
  // The kind Render draws with now.
  uint32_t GetRenderKind() const;

 private:
  bool DrawTexture(uint32_t uKind, const SceneLayer* pLayer, const WS_Colour& colour, uint32_t uFlags);
  // Sizes the node's bounds to w x h about its centre.
  void SizeToTexture(float fWidth, float fHeight);

  bool m_bIndestructible = false;
  WSRM_Texture* m_pTextureResource = nullptr;
  uint32_t m_uDrawFlags = 0;
  bool m_bWorldTextureSilhouette = false;
};
