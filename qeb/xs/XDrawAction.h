// XDrawAction: the platform-neutral part of drawing. It is applied to the
// display list that culling and sorting produced and visits the entries in
// order: matrix entries set the world, view and projection matrices, shapes
// visit their shader and then their geometry, and proxies (textures and
// uniforms found by name) are resolved through the render context. It keeps
// the frame's time, the lights of the frame, the default render attributes
// and the shadow projection. Applied by itself it draws nothing: a graphics
// back-end derives its own draw action from this one, supplies Apply and the
// render context, and adds the methods that talk to the graphics API.
// Render thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xmath/XMatrix4f.h"

class XAttribute;
class XContainer;
class XPsLight;
class XStateManager;
class XTextureMap;
class XUniformProxy;

// One light of the frame as the cull-and-sort action files it.
struct XDrawLightRecord {
  XPsLight* pLight = nullptr;  // not counted
  XMatrix4f World;
  float aViewValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // per view, reset by SetViewMatrix
  uint32_t aViewData[9] = {};
  uint8_t bValid = 0;     // the per-view values are current
  uint8_t bExcluded = 0;  // left out of the light passes
};
using XDrawLightList = std::vector<XDrawLightRecord>;

class XDrawAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  XDrawAction();
  ~XDrawAction() override;

  // Drawing needs a back-end: the neutral action draws nothing.
  HRESULT Apply(XContainer* pCtr) override;
  HRESULT Start(XContainer* pCtr) override;
  HRESULT Finish(XContainer* pCtr) override;

  // Holds the context (releasing the old one); E_INVALIDARG for null.
  virtual HRESULT SetRenderContext(IXUnknown* pContext);
  IXUnknown* GetRenderContext() const { return m_pRenderContext; }

  const XMatrix4f& GetWorldViewMatrix();
  HRESULT SetWorldMatrix(const XMatrix4f& m);
  // Also forgets the per-view values of every light record.
  HRESULT SetViewMatrix(const XMatrix4f& m);
  const XMatrix4f& GetWorldMatrix() const { return m_WorldMatrix; }
  const XMatrix4f& GetViewMatrix() const { return m_ViewMatrix; }
  const XMatrix4f& GetInverseViewMatrix();

  void SetCurrentFont(XContainer* pFont) { m_pCurrentFont = pFont; }
  XContainer* GetCurrentFont() const { return m_pCurrentFont; }
  void SetFontPage(uint8_t uPage) { m_nFontPage = uPage; }
  uint8_t GetFontPage() const { return m_nFontPage; }

  // Attributes that take the place of their kinds' defaults for this
  // action: one per kind, a second of the same kind replaces the first.
  HRESULT SetDefaultAttribute(XAttribute* pAttr);
  // E_FAIL when no attribute of the class is held.
  HRESULT RemoveDefaultAttribute(const QebClass* pClass);
  XAttribute* const* GetDefaultAttributes(uint32_t* puCount) const;
  XAttribute* const* GetDefaultState(uint32_t* puCount) const;
  XStateManager* GetStateManager() const { return m_pStateManager; }

  HRESULT SetTime(float fTime) {
    m_fTime = fTime;
    return 0;
  }
  float GetTime() const { return m_fTime; }
  void SetStoredValue(const uint32_t* pValue) { m_nStoredValue = pValue ? *pValue : 0; }
  uint32_t* GetStoredValueAddress() { return &m_nStoredValue; }
  void SetStoredWord(uint32_t uWord) { m_nStoredWord = uWord; }
  uint32_t GetStoredWord() const { return m_nStoredWord; }
  virtual void SetStoredFlag(bool bFlag) { m_bStoredFlag = bFlag; }
  bool GetStoredFlag() const { return m_bStoredFlag; }

  // The frame's lights (owned by the caller).
  void SetLightRecords(XDrawLightList* pList) { m_pLightRecords = pList; }
  XDrawLightList* GetLightRecords() const { return m_pLightRecords; }
  // The n-th record whose light is in scope, or null.
  XDrawLightRecord* GetLight(uint32_t n) const;
  // The first record in scope whose light's name matches, ignoring case.
  XDrawLightRecord* FindLightByName(const char* pszName) const;
  XDrawLightRecord* FindLightByHash(uint32_t uHash) const;

  // When a shadow matrix is set or bForce: keeps the source and the
  // projection mapped from -1..1 to 0..1; then remembers bForce.
  void SetShadowMatrix(const XMatrix4f& source, const XMatrix4f& projection, bool bForce);
  bool IsShadowMatrixSet() const { return m_bShadowMatrixSet; }
  const XMatrix4f& GetShadowSourceMatrix() const { return m_ShadowSourceMatrix; }
  const XMatrix4f& GetShadowMatrix() const { return m_ShadowMatrix; }

  // Hands pending matrices to the back-end.
  void FlushMatrices();
  bool AreMatricesPending() const { return m_bMatricesPending; }

  // What the render context does for the neutral methods; a back-end
  // answers them. The neutral action has no context to ask.
  virtual HRESULT ContextSetProjection(const XMatrix4f& m);
  virtual XTextureMap* ContextFindTexture(const char* pszName);
  virtual XUniformProxy* ContextFindUniformProxy(const char* pszName);
  // Loads the pending matrices into the graphics API.
  virtual void ApplyMatrices();

 protected:
  uint8_t m_nFontPage = 0;
  float m_fTime = 0.0f;
  uint32_t m_nStoredWord = 0;
  XMatrix4f m_ViewMatrix;
  XMatrix4f m_WorldMatrix;
  XContainer* m_pCurrentFont = nullptr;          // not counted
  XStateManager* m_pStateManager = nullptr;      // the shared manager, one reference
  IXUnknown* m_pRenderContext = nullptr;         // counted
  std::vector<XAttribute*> m_DefaultAttributes;  // counted
  XDrawLightList* m_pLightRecords = nullptr;
  XMatrix4f m_WorldViewMatrix;
  bool m_bWorldViewDirty = true;
  bool m_bMatricesPending = true;
  XMatrix4f m_InverseViewMatrix;
  bool m_bInverseViewDirty = true;
  XMatrix4f m_ShadowSourceMatrix;
  XMatrix4f m_ShadowMatrix;
  uint32_t m_nStoredValue = 0;
  bool m_bStoredFlag = false;
  bool m_bShadowMatrixSet = false;
};

// The draw action's neutral methods, for back-ends that bind their own
// handlers around them.
HRESULT XDrawActionShape(XActionBase* a, XContainer* p);
HRESULT XDrawActionTexFont(XActionBase* a, XContainer* p);
HRESULT XDrawActionProxyTexture(XActionBase* a, XContainer* p);
HRESULT XDrawActionTextureSize(XActionBase* a, XContainer* p);
HRESULT XDrawActionShadowMatrix(XActionBase* a, XContainer* p);
HRESULT XDrawActionUniformProxy(XActionBase* a, XContainer* p);
// Makes the font current, visits its page of the action's font page, and
// when that succeeds continues with the font's base class.
HRESULT QebDrawFontPage(XActionBase* a, XContainer* pFont);

// Puts the draw action's binding list into the component registry (once).
void XS_RegisterDrawMethods();
