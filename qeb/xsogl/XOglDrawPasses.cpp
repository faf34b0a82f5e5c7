// The OpenGL draw action's structural handlers (shapes, groups) and its
// screen passes: the screen copy, the font-page set-up, and the two
// deferred-lighting passes that draw screen-covering quads over the
// G-buffer, one per light and one per blood splat.
#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"

namespace {

// Stands for a location not asked for yet. It differs from the -1 that OpenGL answers for a name
// the program lacks, so a name looked up and not found stays apart from one never looked up.
constexpr int32_t kUnknownLocation = 99999;

// Program locations of a pass, kept in the node and process-wide.
template <size_t N>
struct XOglPassLocations {
  int32_t a[N];
  // Starts forgotten, so the first lookup of a pass always asks the program.
  XOglPassLocations() { Forget(); }
  void Forget() {
    for (int32_t& i : a) i = kUnknownLocation;
  }
};
// Index i here matches entry i of the kNames list in the pass's handler: 9 names for lights, 11
// for blood. A name added or moved there changes what each L[i] means in that handler.
XOglPassLocations<9> s_LightLocations;
XOglPassLocations<11> s_BloodLocations;

// Looks the names up when the node's copy is empty or the process-wide one
// was forgotten; the node's copy is the one used.
template <size_t N>
const int32_t* XOglPassLookup(XOglDrawAction* d, QebArray** ppNodeCopy, XOglPassLocations<N>& shared,
                              const char* const (&names)[N], uint32_t uAttributes) {
  // The node's array counts bytes, hence N * 4: 36 for the light pass, 44 for the blood pass.
  // Testing entry 0 of the shared set is enough, because Forget and the loop below always write
  // all entries together.
  if (!*ppNodeCopy || (*ppNodeCopy)->GetElementCount() != N * 4 || shared.a[0] == kUnknownLocation) {
    // The first uAttributes names are vertex attributes and the rest uniforms, which OpenGL looks
    // up through separate calls. Both passes give 1, so only entry 0 is an attribute.
    for (size_t i = 0; i < N; ++i)
      shared.a[i] = i < uAttributes ? d->GetAttributeLocation(names[i]) : d->GetUniformLocation(names[i]);
    std::memcpy(XMFImpl::Resize(ppNodeCopy, N * 4, 1, XMFImpl::kDiscard), shared.a, N * 4);
  }
  // Points into the node's own array, so the result holds only until that array is resized.
  return reinterpret_cast<const int32_t*>((*ppNodeCopy)->GetElements());
}

// Guards every use of a location: a shader that leaves out one of the names just goes without that
// value.
bool Known(int32_t iLocation) { return iLocation != kUnknownLocation && iLocation != -1; }

// Computes what both passes feed their shaders. Vectors are rows here, so view times projection
// applies the view first. No world matrix enters wvp, since the passes give positions in world
// space. Without a context the projection stays identity and wvp equals the view.
void XOglPassMatrices(XOglDrawAction* d, XMatrix4f& view, XMatrix4f& projection, XMatrix4f& wvp,
                      XMatrix4f& iv) {
  view = d->GetViewMatrix();
  projection = XMatrix4f::c_Identity;
  if (XOglContext* pContext = d->GetOglContext()) pContext->GetProjectionMatrix(&projection.m11);
  wvp.SetProduct(view, projection);
  iv.SetInverse(view);
}

// Both handlers call this before drawing; the factors decide how quads pile up. One and one adds
// each light to those before it, while source alpha and its complement lays each splat over the
// picture. Depth test and culling go off so that neither the scene's depth nor the quad's winding
// can drop a pixel. The states remain set when the pass ends.
void XOglPassStates(uint32_t uSource, uint32_t uDest) {
  XGLWindows* gl = Gl();
  gl->Enable(XGL_BLEND);
  gl->BlendEquation(XGL_FUNC_ADD);
  gl->BlendFunc(uSource, uDest);
  gl->DepthMask(0);
  gl->Disable(XGL_DEPTH_TEST);
  gl->Disable(XGL_CULL_FACE);
}

}  // namespace

// Makes the next light pass and the next blood pass ask for their locations again, even when the
// node already holds a copy.
void XOglDrawAction::ForgetPassLocations() {
  s_LightLocations.Forget();
  s_BloodLocations.Forget();
}

namespace {

// Collects the overrides a simple shader carries, lends them to the draw action, runs the general
// shape drawing and takes them back. A shape with no shader, or with one of another class, goes
// through with all four shader overrides null.
HRESULT XOglShape(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  // The shader's matrix uniforms read the GL matrices: the shape's world
  // and view go there first, as for a platform shape.
  d->LoadModelViewIfDirty();
  // A plain set under a simple shader showing a picture draws it.
  auto* pShape = static_cast<XShape*>(p);
  XTextureMap* pPicture = nullptr;
  XContainer* pDepthWrite = nullptr;
  const XBlendModeGL* pBlend = nullptr;
  const XUniformVector4f* pTint = nullptr;
  if (pShape->m_pShader && pShape->m_pShader->GetClass()->IsKindOf(&XSimpleShader::c_class)) {
    auto* pSimple = static_cast<XSimpleShader*>(pShape->m_pShader);
    XContainer* pStage = XSListEntry(pSimple->m_TextureStages, 0);
    if (pStage && pStage->GetClass()->IsKindOf(&XTextureMap::c_class) &&
        static_cast<XTextureMap*>(pStage)->m_Texture)
      pPicture = static_cast<XTextureMap*>(pStage);
    // Its own depth-write setting, such as a paper shape's or a blended RTG
    // shape's writes off.
    const int32_t iWrite =
        pSimple->m_Attributes ? XSimpleShader::IndexOfClass(pSimple, &XZBufferWriteEnable::c_class) : -1;
    // IndexOfClass gives a negative index when the list has no such attribute, so it is tested
    // before the cast to unsigned.
    if (iWrite >= 0) pDepthWrite = XSListEntry(pSimple->m_Attributes, static_cast<uint32_t>(iWrite));
    // Its own blend, by which it is drawn see-through.
    const int32_t iBlend =
        pSimple->m_Attributes ? XSimpleShader::IndexOfClass(pSimple, &XBlendModeGL::c_class) : -1;
    if (iBlend >= 0) pBlend = static_cast<XBlendModeGL*>(XSListEntry(pSimple->m_Attributes, static_cast<uint32_t>(iBlend)));
    // Its tint, which the program takes as a uniform of its own.
    for (uint32_t i = 0; i < XSListCount(pSimple->m_Attributes); ++i) {
      XContainer* pEntry = XSListEntry(pSimple->m_Attributes, i);
      // Exact class and name are both required. The loop does not stop at a match, so the last
      // matching entry wins.
      if (pEntry && pEntry->GetClass() == &XUniformVector4f::c_class &&
          static_cast<XUniform*>(pEntry)->m_Name == XOglDrawAction::kPlainTint)
        pTint = static_cast<XUniformVector4f*>(pEntry);
    }
  }
  // The setters must come before XDrawActionShape, which does the drawing, and the resets after
  // it. Otherwise the next thing drawn would inherit this shape's picture, blend, tint or skin.
  d->SetPlainPicture(pPicture);
  d->SetPlainDepthWrite(pDepthWrite);
  d->SetPlainBlend(pBlend);
  d->SetPlainTint(pTint);
  // A uniform among the shader's attributes is visited with the shader:
  // no platform uniform's location may be left over for it to write to.
  d->m_iCurrentUniformLocation = -1;
  d->SetPlainSkin(pShape->GetClass()->IsKindOf(&XSkinShape::c_class) ? static_cast<XSkinShape*>(pShape) : nullptr);
  XDrawActionShape(a, p);
  d->SetPlainPicture(nullptr);
  d->SetPlainDepthWrite(nullptr);
  d->SetPlainBlend(nullptr);
  d->SetPlainTint(nullptr);
  d->SetPlainSkin(nullptr);
  if (XOglDrawAction::PendingCallback pfn = d->m_pfnPendingCallback) {
    // Cleared before the call, so the callback runs once and may itself set a new one without
    // losing it. It receives the shape's shader, which may be null.
    d->m_pfnPendingCallback = nullptr;
    pfn(static_cast<XShape*>(p)->m_pShader);
  }
  return 0;
}

HRESULT XOglGroup(XActionBase* a, XContainer* p) {
  // Groups carry no offset value of their own in this scene library: the
  // accumulator is kept and restored around the visit.
  XOglDrawAction* d = XOglDrawOf(a);
  const int32_t iSaved = d->m_iGroupOffset;
  QebActionVisitLinkedThenChildren(a, p);
  d->m_iGroupOffset = iSaved;
  return 0;
}

// Bound to a class whose visit should draw nothing: it reports success and touches no state.
HRESULT XOglNoPass(XActionBase*, XContainer*) { return 0; }

HRESULT XOglMultiTexFont(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pFont = static_cast<XMultiTexFont*>(p);
  d->SetCurrentFont(p);
  d->m_uRenderFlags &= static_cast<uint8_t>(~XOglDrawAction::kRenderFlagUnitsChanged);
  // The font's list may hold null entries and objects that are not attributes. Only real
  // attributes are gathered, in list order, and applied in one call.
  std::vector<XAttribute*> state;
  for (uint32_t i = 0; i < XSListCount(pFont->m_Attributes); ++i)
    if (XContainer* pEntry = XSListEntry(pFont->m_Attributes, i))
      if (pEntry->GetClass()->IsKindOf(&XAttribute::c_class))
        state.push_back(static_cast<XAttribute*>(pEntry));
  d->GetStateManager()->ApplyAttributes(state.data(), static_cast<uint32_t>(state.size()));
  // The page is the one currently selected on the draw action. When it is missing or has no
  // texture, unit 0 is reset so that glyphs do not show whatever texture was bound before.
  auto* pPage = static_cast<XMultiTexFontPage*>(XSListEntry(pFont->m_FontPages, d->GetFontPage()));
  if (pPage && pPage->m_Texture)
    d->GetStateManager()->SetTextureStage(0, pPage->m_Texture);
  else
    d->GetStateManager()->ResetTextureUnit(0);
  return 0;
}

// Copies the frame drawn so far into a texture, then clears for a new one. The copy must come
// before the clear, which wipes the pixels it reads.
HRESULT XOglScreenCopy(XActionBase* a, XContainer*) {
  XOglDrawAction* d = XOglDrawOf(a);
  XGLWindows* gl = Gl();
  static uint32_t s_uCopyTexture = 0;
  // OpenGL never hands out 0 as a new texture name, so 0 means not created yet. The one texture is
  // made at the first call and reused by all later ones.
  if (s_uCopyTexture == 0) {
    gl->GenTextures(1, &s_uCopyTexture);
    gl->BindTexture(XGL_TEXTURE_2D, s_uCopyTexture);
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_S, static_cast<int32_t>(XGL_CLAMP));
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_WRAP_T, static_cast<int32_t>(XGL_CLAMP));
    // The texture has only level 0. OpenGL's default minification filter expects mip maps and
    // would leave it incomplete, so a plain filter is needed.
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MIN_FILTER, static_cast<int32_t>(XGL_LINEAR));
    gl->TexParameteri(XGL_TEXTURE_2D, XGL_TEXTURE_MAG_FILTER, static_cast<int32_t>(XGL_LINEAR));
  } else {
    gl->BindTexture(XGL_TEXTURE_2D, s_uCopyTexture);
  }
  // A screen 480 wide gets a 512 by 256 copy, one 640 wide 512 by 512. CopyTexImage2D defines the
  // storage anew each time, so a change of screen size needs no new texture.
  const int32_t h = d->GetScreenWidth() <= 480 ? 256 : 512;
  gl->CopyTexImage2D(XGL_TEXTURE_2D, 0, XGL_RGB, 0, 0, 512, h, 0);
  gl->Viewport(0, 0, d->GetScreenWidth(), d->GetScreenHeight());
  gl->Clear(XGL_COLOR_BUFFER_BIT | XGL_DEPTH_BUFFER_BIT);
  return 0;
}

}  // namespace

// The radius at which a light's contribution falls below 1/256 of its
// brightest colour component.
float XOglLightRadius(float fLinear, float fQuadratic, float fIntensity, float fMaxColour) {
  const float b = fLinear;
  const float k = fQuadratic;
  const double dRoot =
      std::sqrt(static_cast<double>(b * b - 4.0f * k * (k - 256.0f * fMaxColour * fIntensity)));
  // The result need not be finite: a zero fQuadratic divides by zero, and a very dim light can
  // make the root's argument negative. XOglDRLightSet tests for this before it draws.
  return (static_cast<float>(dRoot) - b) / k;
}

namespace {

// Draws one screen-covering quad per light that passes the tests, adding its contribution to the
// frame. Matrices, locations, blend states and the quad are set up once; the loop then sets the
// uniforms and draws.
HRESULT XOglDRLightSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XDRLightSet*>(p);
  XGLWindows* gl = Gl();
  XMatrix4f V, P, WVP, IV;
  XOglPassMatrices(d, V, P, WVP, IV);
  static const char* const kNames[9] = {"INvertPosition",
                                        "theLight.position",
                                        "theLight.diffuseColour",
                                        "theLight.radius",
                                        "theLight.intensity",
                                        "vWorldPos",
                                        "mtxIP",
                                        "mtxIV",
                                        "mtxWVP"};
  const int32_t* L = XOglPassLookup(d, &pSet->m_ShaderParamHandles, s_LightLocations, kNames, 1);
  XOglPassStates(XGL_ONE, XGL_ONE);
  // Must come before the attribute pointer is set: the null pointer there is an offset into the
  // buffer bound here. A vertex is 4 floats, hence the stride of 16 bytes. n is the vertex count
  // for each draw.
  const int32_t n = d->BindFullScreenQuad();
  if (Known(L[0])) {
    gl->VertexAttribPointer(static_cast<uint32_t>(L[0]), 4, XGL_FLOAT, 0, 16, nullptr);
    gl->EnableVertexAttribArray(static_cast<uint32_t>(L[0]));
  }
  XMatrix4f IP;
  IP.SetInverse(P);
  XDrawLightList* pLights = d->GetLightRecords();
  if (!pLights) return 0;
  for (const XDrawLightRecord& r : *pLights) {
    const XPsLight* pLight = r.pLight;
    if (!pLight || !pLight->m_Enable || !pLight->m_InScope) continue;
    const float m = std::max({pLight->m_Colour.r, pLight->m_Colour.g, pLight->m_Colour.b});
    // A light whose brightest component is practically zero would add nothing, so its full-screen
    // quad is saved. Only lights with a cutoff of exactly -1 go on.
    if (m <= 1.1920929e-7f || r.bExcluded || pLight->m_Cutoff != -1.0f) continue;
    float fRadius = pLight->m_Radius;
    // -1 asks for a computed radius; any other stored value is used as it is, and the test below
    // drops zero and negative ones.
    if (fRadius == -1.0f)
      fRadius = XOglLightRadius(pLight->m_LinearAttenuation, pLight->m_QuadraticAttenuation,
                                pLight->m_Intensity, m);
    // A radius that is not a finite positive number draws nothing.
    if (!std::isfinite(fRadius) || fRadius <= 0.0f || n <= 0) continue;
    // The light's world position is the translation row of its matrix.
    const float x = r.World.m41, y = r.World.m42, z = r.World.m43;
    if (Known(L[1])) {
      // The position in eye space, as the row (x, y, z, 1) times the view. With a view that only
      // moves z by -5, a light at (1, 2, 3) arrives as (1, 2, -2, 1).
      const float aPosition[4] = {
          x * V.m11 + y * V.m21 + z * V.m31 + V.m41, x * V.m12 + y * V.m22 + z * V.m32 + V.m42,
          x * V.m13 + y * V.m23 + z * V.m33 + V.m43, x * V.m14 + y * V.m24 + z * V.m34 + V.m44};
      gl->Uniform4fv(L[1], 1, aPosition);
    }
    // Sends three floats starting at r, so r, g and b must stay adjacent and in this order.
    if (Known(L[2])) gl->Uniform3fv(L[2], 1, &pLight->m_Colour.r);
    if (Known(L[3])) gl->Uniform1f(L[3], fRadius);
    if (Known(L[4])) gl->Uniform1f(L[4], pLight->m_Intensity);
    if (Known(L[5])) {
      // The fourth component carries the radius, not a homogeneous 1.
      const float aWorld[4] = {x, y, z, fRadius};
      gl->Uniform4fv(L[5], 1, aWorld);
    }
    // Sent untransposed: row-vector matrices stored by rows have the same memory order as the
    // column-vector, column-major form OpenGL expects.
    if (Known(L[6])) gl->UniformMatrix4fv(L[6], 1, 0, &IP.m11);
    if (Known(L[7])) gl->UniformMatrix4fv(L[7], 1, 0, &IV.m11);
    if (Known(L[8])) gl->UniformMatrix4fv(L[8], 1, 0, &WVP.m11);
    gl->DrawArrays(XGL_QUADS, 0, n);
  }
  return 0;
}

// Draws one screen-covering quad per splat, blended by alpha. Splats go in list order, so where
// two overlap the later one lies on top.
HRESULT XOglDRBloodSet(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XDRBloodSet*>(p);
  // Returns before any OpenGL state is changed or any location looked up.
  if (pSet->m_Splats.empty()) return 0;
  XGLWindows* gl = Gl();
  XMatrix4f V, P, WVP, IV;
  XOglPassMatrices(d, V, P, WVP, IV);
  static const char* const kNames[11] = {
      "INvertPosition",   "vWorldPos",        "mtxIV",   "mtxWVP", "mtxIP", "vBloodIntenseColour",
      "vBloodWeakColour", "vBloodSpecColour", "mtxIV_F", "mtxTP",  "mtxV"};
  const int32_t* L = XOglPassLookup(d, &pSet->m_ShaderParamHandles, s_BloodLocations, kNames, 1);
  XOglPassStates(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA);
  const int32_t n = d->BindFullScreenQuad();
  XMatrix4f IP;
  IP.SetInverse(P);
  // The colours and matrices are the same for every splat, so they are set once, ahead of the
  // loop.
  if (Known(L[5])) gl->Uniform4fv(L[5], 1, &pSet->m_IntenseColour.r);
  if (Known(L[6])) gl->Uniform4fv(L[6], 1, &pSet->m_WeakColour.r);
  if (Known(L[7])) gl->Uniform4fv(L[7], 1, &pSet->m_SpecularColour.r);
  if (Known(L[4])) gl->UniformMatrix4fv(L[4], 1, 0, &IP.m11);
  if (Known(L[2])) gl->UniformMatrix4fv(L[2], 1, 0, &IV.m11);
  // The shader has two names for the inverse view, mtxIV and mtxIV_F; both receive the same
  // matrix.
  if (Known(L[8])) gl->UniformMatrix4fv(L[8], 1, 0, &IV.m11);
  if (Known(L[10])) gl->UniformMatrix4fv(L[10], 1, 0, &V.m11);
  if (Known(L[3])) gl->UniformMatrix4fv(L[3], 1, 0, &WVP.m11);
  if (Known(L[0])) {
    gl->VertexAttribPointer(static_cast<uint32_t>(L[0]), 4, XGL_FLOAT, 0, 16, nullptr);
    gl->EnableVertexAttribArray(static_cast<uint32_t>(L[0]));
  }
  // Position and transform are what tell one splat from another. If the shader lacks either, none
  // are drawn.
  if (Known(L[1]) && Known(L[9])) {
    for (const XDRBloodSplat& s : pSet->m_Splats) {
      gl->Uniform4fv(L[1], 1, s.aPosition);
      gl->UniformMatrix4fv(L[9], 1, 0, s.aTransform);
      gl->DrawArrays(XGL_QUADS, 0, n);
    }
  }
  // Turned off again so that later draws do not read this attribute from the quad's buffer.
  if (Known(L[0])) gl->DisableVertexAttribArray(static_cast<uint32_t>(L[0]));
  return 0;
}

// Pairs each scene class with the handler the draw action runs for it. The row of nulls ends the
// table, so new bindings go above it.
const XActionMethodBinding kXOglPassMethods[] = {
    {&CLSID_XShape, &XOglShape, 1, 0},
    {&CLSID_XGroup, &XOglGroup, 1, 0},
    {&CLSID_XScreenText, &XOglScreenText, 1, 0},
    {&CLSID_XScreenCopy, &XOglScreenCopy, 1, 0},
    {&CLSID_XMultiTexFont, &XOglMultiTexFont, 1, 0},
    {&CLSID_XDRLightSet, &XOglDRLightSet, 1, 0},
    {&CLSID_XDRLightOverdrawSet, &XOglNoPass, 1, 0},
    {&CLSID_XDRBloodSet, &XOglDRBloodSet, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XOglPassMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XOglDrawAction, "XOglDrawAction_Methods",
    nullptr, kXOglPassMethods,           0};

}  // namespace

// The node has static storage, so the pointer stays valid for the whole run and is not the
// caller's to free.
ComponentRegistryNode* XOglPassMethodsNode() { return &g_XOglPassMethodsNode; }
