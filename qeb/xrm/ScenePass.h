// One pass of a scene script: its render settings (canvas, clears,
// viewport, code, shadow source, display) and the ordered indexes of the
// layers it draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"

class ScenePass {
 public:
  enum Kind : int32_t { kKind_None = 0, kKind_Transparent = 1, kKind_Opaque = 2 };

  ScenePass() = default;
  virtual ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  const char* GetName() const { return m_strName.c_str(); }
  void SetName(const char* pszName) { m_strName = pszName ? pszName : ""; }
  void AddLayer(int32_t iLayerIndex) { m_Layers.push_back(iLayerIndex); }
  // Removes the first entry equal to the index; others stay in order.
  void RemoveLayer(int32_t iLayerIndex);
  // Takes a reference, releases the previous render canvas.
  void SetRenderCanvas(IXUnknown* pCanvas);
  void Setup(int32_t iCanvas, bool bClearColour, bool bClearDepth, const float* pColour, const float* pViewport);
  void SetCode(uint32_t uCode) { m_uCode = uCode; }
  void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
  void SetAttachment(IXUnknown* pObject);
  // Stores the index and drops the render canvas, so the renderer makes it
  // anew.
  void SetCanvas(int32_t iCanvas);
  // A colour sets it and turns clearing on; null turns clearing off.
  void SetClearColour(const float* pColour);
  void SetViewport(float fX, float fY, float fWidth, float fHeight);
  void SetShadowFrom(const char* pszName);
  void SetShadowSource(ScenePass* pPass) { m_pShadowSource = pPass; }
  void SetShadowCaster(bool bCaster) { m_bShadowCaster = bCaster; }
  void SetAuxFlag(bool bFlag) { m_bAuxFlag = bFlag; }
  void SetAuxValue(int32_t iValue) { m_iAuxValue = iValue; }
  uint32_t GetNumLayers() const { return static_cast<uint32_t>(m_Layers.size()); }
  // The layer index at that position; -1 out of range.
  int32_t GetLayer(uint32_t uPosition) const;
  IXUnknown* GetRenderCanvas() const { return m_pRenderCanvas; }
  int32_t GetCanvas() const { return m_iCanvas; }
  bool ClearsColour() const { return m_bClearColour; }
  bool ClearsDepth() const { return m_bClearDepth; }
  void SetClearsColour(bool b) { m_bClearColour = b; }
  void SetClearsDepth(bool b) { m_bClearDepth = b; }
  bool IsEnabled() const { return m_bEnabled; }
  IXUnknown* GetAttachment() const { return m_pAttachment; }
  const float* GetClearColour() const { return m_fClearColour; }
  void GetViewport(float* pOut) const;
  const uint8_t* GetCodeBytes() const { return reinterpret_cast<const uint8_t*>(&m_uCode); }
  uint32_t GetCode() const { return m_uCode; }
  const char* GetShadowFrom() const { return m_strShadowFrom.c_str(); }
  ScenePass* GetShadowSource() const { return m_pShadowSource; }
  bool IsShadowCaster() const { return m_bShadowCaster; }
  // "%d,%d,%d,%d": each component times 255, truncated.
  std::string& GetClearColourText(std::string& rOut) const;
  std::string& GetClearColourFloatText(std::string& rOut) const;
  std::string& GetCodeText(std::string& rOut) const;
  bool GetAuxFlag() const { return m_bAuxFlag; }
  int32_t GetAuxValue() const { return m_iAuxValue; }
  void SetKind(int32_t iKind) { m_iKind = iKind; }
  int32_t GetKind() const { return m_iKind; }
  int32_t GetDisplay() const { return m_iDisplay; }
  void SetDisplay(int32_t iDisplay) { m_iDisplay = iDisplay; }
  const char* GetDisplayName() const { return m_strDisplayName.c_str(); }
  void SetDisplayName(const char* pszName) { m_strDisplayName = pszName ? pszName : ""; }
  bool IsCompositable() const { return m_bCompositable; }
  void SetCompositable(bool b) { m_bCompositable = b; }

  // The four characters of a code clause, the first in the lowest byte.
  static uint32_t MakeCode(const char* pszText);
  static std::string& CodeText(uint32_t uCode, std::string& rOut);

 private:
  std::string m_strName = "UNDEFINED";
  IXUnknown* m_pRenderCanvas = nullptr;
  int32_t m_iCanvas = -1;
  std::vector<int32_t> m_Layers;
  float m_fClearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool m_bClearColour = true;
  bool m_bClearDepth = true;
  bool m_bEnabled = true;
  bool m_bShadowCaster = false;
  bool m_bAuxFlag = false;
  bool m_bCompositable = false;
  float m_fViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t m_uCode = 0;
  IXUnknown* m_pAttachment = nullptr;
  std::string m_strShadowFrom;
  ScenePass* m_pShadowSource = nullptr;
  int32_t m_iAuxValue = -1;
  int32_t m_iKind = kKind_None;
  int32_t m_iDisplay = -1;
  std::string m_strDisplayName;
};
