// The textured item: a quad showing a UI texture resource (found from the
// item's resource id when first drawn) or, with a proxy name, an engine
// render surface of that name (drawn flipped vertically).
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_String.h"

class cRM_Texture;

class cVI2_2DTex : public cVI2_2DP {
 public:
  cVI2_2DTex() = default;
  ~cVI2_2DTex() override = default;
  cVI2_2DTex(const cVI2_2DTex&) = delete;
  // Copies as Clone does; an item assigned to itself keeps its base part.
  cVI2_2DTex& operator=(const cVI2_2DTex& other);

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_TEXTURE; }
  void Reset() override;
  void Render() override;
  void BuildVertexBuffer() override { ClearDirty(kDirtyAppearance); }
  bool IsTextured() const override { return true; }
  bool UsesVertexBuffer() const override { return true; }
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  bool IsActivated() const override { return m_bActivated != 0; }
  void AfterRefresh() override { m_bActivated = 0; }
  void SetActivated(bool b) override { m_bActivated = b ? 1 : 0; }
  // The query's texture id and rectangle: a null id only takes the
  // rectangle; otherwise the texture becomes current (the whole of it
  // unless it lies in an atlas). True.
  bool SetValueFromQuery(const cNDS_Query& query) override;

  // Makes the resource current (nothing when it already is): the picture
  // must be built again, GPU objects go, and the drawn part becomes the
  // resource's place in its atlas or the whole texture.
  void SetTextureResource(cRM_Texture* pResource);
  // The resource of the item's resource id, prepared and made current when
  // it has a GPU texture; the current resource (null when none).
  cRM_Texture* GetTextureResource();
  // Points the item at the UI texture of that name; a missing one is
  // reported and the item keeps its picture.
  void SetTextureByName(const char* pszName);

  const float* GetTexRect() const { return m_TexRect; }
  const cVUZ_String& GetProxyTextureName() const { return m_ProxyTextureName; }
  void SetProxyTextureName(const char* pszName) { m_ProxyTextureName = pszName; }

 private:
  void CopyTexFrom(const cVI2_2DTex& other);
  void SetTexRect(const float* pRect);

  uint8_t m_bActivated = 0;
  cRM_Texture* m_pTextureResource = nullptr;  // not owned
  float m_TexRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  cVUZ_String m_ProxyTextureName;
};
