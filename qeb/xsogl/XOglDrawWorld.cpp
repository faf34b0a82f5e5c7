// The OpenGL draw action's handlers for the world's own geometry sets: the
// landscape in tiles, the damage queue drawn into the damage surfaces, the
// animated water and the girders. Each runs with the enclosing shape's
// program in use, looks its names up once and keeps them in the set.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDamageDraw.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace {

// Null until SetTextureFinder is called. The handlers store what the finder returned together with
// the looked-up names, so a finder installed after a set's first draw is not asked for that set
// until its draw state is forgotten.
XOglDrawAction::TextureFinder s_pfnTextureFinder = nullptr;

// With depth writes, depth test and culling all off, the order of the draws alone decides what
// covers what. The handlers do not put these states back afterwards, so whatever draws next has to
// set its own.
void XOglCommonWorldStates() {
  XGLWindows* gl = Gl();
  gl->DepthMask(0);
  gl->Disable(XGL_DEPTH_TEST);
  gl->Disable(XGL_CULL_FACE);
}

// Uploads the bytes to the set's buffer of the target when not there yet or
// changed; true when the buffer was just made.
bool XOglWorldBuffer(uint32_t uTarget, uint32_t& rBuffer, uint8_t& rUploaded, bool bChanged,
                     const void* pData, size_t uBytes, const char* pszCheck) {
  // The upload leaves the buffer bound to the target. An element buffer binding is recorded in the
  // vertex array bound at that moment, so a caller that uses a vertex array must bind it first.
  XGLWindows* gl = Gl();
  // When buffers are not in use nothing is made, rUploaded stays 0 and the result is false.
  // bChanged does not matter here, since a first upload takes the current data anyway.
  if (!rUploaded && XOglBuffersInUse()) {
    gl->GenBuffers(1, &rBuffer);
    if (rBuffer == 0) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, pszCheck);
    gl->BindBuffer(uTarget, rBuffer);
    gl->BufferData(uTarget, static_cast<intptr_t>(uBytes), pData, XGL_STATIC_DRAW);
    rUploaded = 1;
    return true;
  }
  // A refill keeps the buffer's name, so attribute pointers already recorded against it stay
  // valid. That is why this path returns false and only a newly made buffer returns true.
  if (rUploaded && bChanged) {
    gl->BindBuffer(uTarget, rBuffer);
    gl->BufferData(uTarget, static_cast<intptr_t>(uBytes), pData, XGL_STATIC_DRAW);
  }
  return false;
}

// Looks the names up on first draw: the first uAttributes are attributes.
const int32_t* XOglWorldLocations(XOglDrawAction* d, XWorldGeomDrawState& s, const char* const* ppNames,
                                  uint32_t uCount, uint32_t uAttributes) {
  // The size of Locations doubles as the flag for a finished lookup. Names that were not found are
  // kept as -1 and are not looked up again until the state is reset.
  if (s.Locations.size() != uCount) {
    s.Locations.resize(uCount);
    for (uint32_t i = 0; i < uCount; ++i)
      s.Locations[i] =
          i < uAttributes ? d->GetAttributeLocation(ppNames[i]) : d->GetUniformLocation(ppNames[i]);
  }
  return s.Locations.data();
}

// This only asserts, so code after it must still cope with a location of -1, either by testing it
// or by relying on GL ignoring uniform calls made with -1.
void XOglRequire(int32_t iHandle) { QEB_ASSERT(iHandle != -1 && "handle != -1"); }

uint32_t XOglSurfaceTexture(XOglDrawAction* d, const char* pszSurface) {
  XOglContext* pContext = d->GetOglContext();
  QEB_ASSERT(pContext);
  XTextureMap* pTexture = pContext ? pContext->FindRenderSurface(pszSurface) : nullptr;
  QEB_ASSERT(pTexture != NULL);
  return XOglTextureName(pTexture);
}

// The unit stays the active one after the call. A later BindTexture without its own ActiveTexture
// would land on it, which is why the landscape and the water go back to unit 0 when they are done.
void XOglBindUnit(uint32_t uUnit, uint32_t uTexture) {
  Gl()->ActiveTexture(XGL_TEXTURE0 + uUnit);
  Gl()->BindTexture(XGL_TEXTURE_2D, uTexture);
}

// Units 1 and 2 of the landscape and the girders: the damage surface and
// the damaged-land texture. The samplers always name their own units, so
// that a missing texture is read as none rather than as unit 0's.
void XOglDamageUnits(const int32_t iDamageSampler, uint32_t uDamage, int32_t iLandSampler, uint32_t uLand) {
  XGLWindows* gl = Gl();
  XOglBindUnit(1, uDamage);
  if (iDamageSampler != -1) gl->Uniform1i(iDamageSampler, 1);
  // The damaged-land texture is bound only together with a damage surface. With uDamage 0 and
  // uLand 7, unit 2 gets 0 and not 7.
  XOglBindUnit(2, uDamage && uLand ? uLand : 0);
  if (iLandSampler != -1) gl->Uniform1i(iLandSampler, 2);
}

// Unit 4: the world's ambient map, the context's surface "AmbientMap" (its
// texture made on first use, and again after a lost context), with the
// world rectangle it covers. Without a map the rectangle is empty and the
// programs light nothing.
void XOglAmbientUnit(XOglDrawAction* d, int32_t iSampler, int32_t iRect) {
  // A program that knows neither name leaves unit 4 as it was.
  if (iSampler == -1 && iRect == -1) return;
  XOglContext* pContext = d->GetOglContext();
  XTextureMap* pMap = pContext ? pContext->FindNamedRenderSurface("AmbientMap") : nullptr;
  if (pMap && pMap->m_Texture && pMap->m_Texture->m_uTextureName == 0) pContext->MakeMapTexture(pMap);
  const uint32_t uTexture = XOglTextureName(pMap);
  const float* pRect = pContext ? pContext->GetAmbientMapRect() : nullptr;
  // The tests run left to right, so pRect is checked before it is read. A map whose rectangle has
  // a width of 0 counts as unlit: unit 4 is then emptied and the rectangle is sent as four zeros.
  const bool bLit = uTexture != 0 && pRect && pRect[2] > 0.0f && pRect[3] > 0.0f;
  XOglBindUnit(4, bLit ? uTexture : 0);
  if (iSampler != -1) Gl()->Uniform1i(iSampler, 4);
  if (iRect != -1) {
    if (bLit)
      Gl()->Uniform4f(iRect, pRect[0], pRect[1], pRect[2], pRect[3]);
    else
      Gl()->Uniform4f(iRect, 0.0f, 0.0f, 0.0f, 0.0f);
  }
}

// The order must match kNames in XOglLandscape, because the values index the location array. The
// two attributes have to stay first: the lookup is told that 2 names are attributes, and the
// pointer setup loops over entries 0 and 1.
enum LandName {
  kLPos,
  kLUV,
  kLTile,
  kLBack,
  kLDamage,
  kLDamagedLand,
  kLScreen,
  kLFades,
  kLAmbient,
  kLAmbientRect,
  kLCount
};

// Draws the listed tiles one by one from a single vertex buffer, with six shared indices shifted
// to each tile's own vertices. The vertex array, buffers, locations and textures are made on the
// first draw and reused from the set's draw state.
HRESULT XOglLandscape(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XLandscapeGeomSet*>(p);
  XWorldGeomDrawState& s = pSet->m_Draw;
  // A vertex is five floats, three of position and two of texture coordinate, hence the 20 bytes
  // used below. The division drops an incomplete vertex at the end: 43 floats give 8 vertices and
  // an upload of 160 bytes.
  const size_t uVertices = pSet->m_Vertices.size() / 5;
  if (uVertices == 0 || pSet->m_Indices.empty()) return 0;
  // Every tile is drawn with the same indices from its own first vertex: an
  // index past a tile's four vertices would reach into the next tile, or
  // past the buffer for the last one.
  if (pSet->m_Indices.size() != 6 ||
      std::any_of(pSet->m_Indices.begin(), pSet->m_Indices.end(), [](uint16_t i) { return i >= 4; })) {
    QEB_ASSERT(false && "a landscape tile's indices must be 6 over its 4 vertices");
    return 0;
  }
  XGLWindows* gl = Gl();
  bool bNew = false;
  // A value of -1 means that no vertex array has been made yet.
  if (s.iVertexArray == -1) {
    uint32_t uArray = 0;
    gl->GenVertexArrays(1, &uArray);
    s.iVertexArray = static_cast<int32_t>(uArray);
    bNew = true;
  }
  // This has to come before the uploads, so that the index buffer's binding is recorded in this
  // vertex array and not in another one.
  gl->BindVertexArray(static_cast<uint32_t>(s.iVertexArray));
  // Read once for both buffers and before the flags are cleared below; otherwise the index buffer
  // would miss a change that the vertex buffer had seen.
  const bool bChanged = s.bChanged || pSet->IsChanged();
  // The compound assignment does not short-circuit, so the upload runs even when bNew is already
  // true.
  bNew |= XOglWorldBuffer(XGL_ARRAY_BUFFER, s.uVertexBuffer, s.bVertexUploaded, bChanged,
                          pSet->m_Vertices.data(), uVertices * 20, "vbo != 0");
  bNew |= XOglWorldBuffer(XGL_ELEMENT_ARRAY_BUFFER, s.uIndexBuffer, s.bIndexUploaded, bChanged,
                          pSet->m_Indices.data(), pSet->m_Indices.size() * 2, "ibo != 0");
  s.bChanged = 0;
  pSet->ClearChanged();
  pSet->m_NumVertices = static_cast<uint32_t>(uVertices);
  pSet->m_Stride = 20;

  static const char* const kNames[kLCount] = {"INvertPosition", "INverttexCoord", "tileColour",
                                              "backTileColour", "sDamage",        "sDamagedLand",
                                              "ScreenDims",     "buildingFades",  "sAmbientMap",
                                              "ambientMapRect"};
  // The same test guards the two textures, so they are looked up only along with the names. A slot
  // stays 0 when the program does not have the sampler for it.
  if (s.Locations.size() != kLCount) {
    XOglWorldLocations(d, s, kNames, kLCount, 2);
    XOglRequire(s.Locations[kLTile]);
    s.Textures.assign(2, 0);
    if (s.Locations[kLDamage] != -1) s.Textures[0] = XOglSurfaceTexture(d, "DRS_FullSurfaceColor");
    if (s.Locations[kLDamagedLand] != -1) {
      s.Textures[1] = XOglDrawAction::FindTextureResource("DamagedLand");
      QEB_ASSERT(s.Textures[1] != 0 && "Could not find DamagedLand Texture Resource");
    }
  }
  const int32_t* L = s.Locations.data();
  XPsShaderInstance* pInstance = d->m_pCurrentShaderInstance;
  // Either of the two bits in the mask turns blending on. With neither set, or with no current
  // instance, the tiles overwrite what is there.
  if (pInstance && (pInstance->m_Flags & 6u) != 0) {
    gl->Enable(XGL_BLEND);
    // Alpha is combined with MAX, which ignores the blend factors and keeps the larger value. A
    // source alpha of 0.5 over a stored 0.8 mixes the colours half and half but leaves the stored
    // alpha at 0.8.
    gl->BlendEquationSeparate(XGL_FUNC_ADD, XGL_MAX);
    gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_ONE, XGL_ONE);
  } else {
    gl->Disable(XGL_BLEND);
  }
  XOglCommonWorldStates();
  XOglDamageUnits(L[kLDamage], s.Textures[0], L[kLDamagedLand], s.Textures[1]);
  XOglAmbientUnit(d, L[kLAmbient], L[kLAmbientRect]);
  if (L[kLScreen] != -1) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    if (XOglContext* pContext = d->GetOglContext()) pContext->GetViewport(&x, &y, &w, &h);
    gl->Uniform2f(L[kLScreen], static_cast<float>(w), static_cast<float>(h));
  }
  if (L[kLFades] != -1 && !pSet->m_BuildingFades.empty())
    gl->Uniform1fv(L[kLFades], static_cast<int32_t>(pSet->m_BuildingFades.size()),
                   pSet->m_BuildingFades.data());
  // Attribute pointers are part of the vertex array, so they are set only when the array or one of
  // its buffers is new. Each pointer captures the array buffer bound at the time of the call, so
  // the vertex buffer must be bound again first.
  if (bNew) {
    gl->BindBuffer(XGL_ARRAY_BUFFER, s.uVertexBuffer);
    gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, s.uIndexBuffer);
    for (int i = 0; i < 2; ++i) {
      if (L[i] == -1) continue;
      // The last argument is a byte offset into the bound buffer: the position starts at 0 and the
      // texture coordinate after three floats, at 12.
      gl->VertexAttribPointer(static_cast<uint32_t>(L[i]), i == 0 ? 3 : 2, XGL_FLOAT, 0, 20,
                              reinterpret_cast<const void*>(uintptr_t{i == 0 ? 0u : 12u}));
      gl->EnableVertexAttribArray(static_cast<uint32_t>(L[i]));
    }
  }
  // Tiles are 4 vertices each; a tile past the vertices or one without its
  // texture is not drawn.
  const size_t uTileCount = uVertices / 4;
  // m_Tiles holds tile numbers, and they are drawn in list order. The same number indexes the
  // vertices, the front textures and the back textures.
  for (uint32_t t : pSet->m_Tiles) {
    if (t >= uTileCount || t >= pSet->m_TileTextures.size() || pSet->m_TileTextures[t] == 0) continue;
    XOglBindUnit(0, pSet->m_TileTextures[t]);
    gl->Uniform1i(L[kLTile], 0);
    const uint32_t uBack = t < pSet->m_BackTileTextures.size() ? pSet->m_BackTileTextures[t] : 0;
    if (uBack && L[kLBack] != -1) {
      XOglBindUnit(3, uBack);
      gl->Uniform1i(L[kLBack], 3);
    } else {
      // Empties the unit, since the back texture of the tile drawn before would otherwise still be
      // bound there.
      XOglBindUnit(3, 0);
    }
    // The base vertex is added to each index: for tile 3, index 2 reads vertex 4 * 3 + 2 = 14.
    // With the indices below 4 and t below uTileCount, the sum stays inside the vertex buffer.
    gl->DrawElementsBaseVertex(XGL_TRIANGLES, 6, XGL_UNSIGNED_SHORT, nullptr, static_cast<int32_t>(4 * t));
    d->AddTriangles(2);
  }
  gl->ActiveTexture(XGL_TEXTURE0);
  // With no vertex array bound, later attribute or index buffer calls cannot alter the one
  // recorded for this set.
  gl->BindVertexArray(0);
  gl->PolygonOffset(0.0f, 0.0f);
  gl->Disable(XGL_POLYGON_OFFSET_FILL);
  return 0;
}

// Meant for quads that do not change: the data is uploaded once, and a later call only binds the
// buffer, whatever pVertices holds. The attribute pointers that the callers set next refer to this
// binding.
uint32_t XOglQuadBuffer(XWorldGeomDrawState& s, const float* pVertices, size_t uBytes) {
  if (!s.bVertexUploaded) {
    XOglWorldBuffer(XGL_ARRAY_BUFFER, s.uVertexBuffer, s.bVertexUploaded, false, pVertices, uBytes,
                    "vbo != 0");
  } else {
    Gl()->BindBuffer(XGL_ARRAY_BUFFER, s.uVertexBuffer);
  }
  return s.uVertexBuffer;
}

// The occluders of a laser strike go to the script's occluder canvas
// ("DRC_OMGOccluder", made when its pass "Pass_OMGOccluder" is first
// drawn); the damage target is the canvas the pass draws into. Both are
// bound as they are, without the context's default states, so that the
// program and blending the damage draw set stay.
class XOglDamageCanvases final : public XOglDamageDraw::Targets {
 public:
  // The target framebuffer is noted at construction, so the object must exist before the first
  // switch to the occluder canvas; made later, it could note the wrong framebuffer as the target.
  explicit XOglDamageCanvases(XOglContext* pContext)
      : m_pOccluders(pContext ? pContext->FindRenderCanvas("DRC_OMGOccluder") : nullptr),
        m_iTargetFramebuffer(static_cast<int32_t>(Gl()->GetFramebufferToRestore())) {}
  uint32_t GetOccluderTexture() const {
    return m_pOccluders ? XOglTextureName(static_cast<XTextureMap*>(m_pOccluders->m_pColorBuffer)) : 0;
  }
  // False means that there is no occluder framebuffer to draw into. The binding is then left as it
  // was, so the caller must not draw occluders after it.
  bool Select(bool bOccluders) override {
    XGLWindows* gl = Gl();
    if (!bOccluders) {
      gl->BindFramebuffer(XGL_FRAMEBUFFER, static_cast<uint32_t>(m_iTargetFramebuffer));
      return true;
    }
    // The canvas's framebuffer is made when its own pass is first drawn.
    if (!m_pOccluders || m_pOccluders->m_FrameBuffer == 0) return false;
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_pOccluders->m_FrameBuffer);
    gl->ColorMask(1, 1, 1, 1);
    return true;
  }

 private:
  XRenderCanvas* m_pOccluders;
  int32_t m_iTargetFramebuffer;
};

// Draws the queued damage entries with one shared unit quad and then empties the queue. An empty
// queue returns before any buffer is made or name looked up.
HRESULT XOglDamage(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XDamageGeomSet*>(p);
  XWorldGeomDrawState& s = pSet->m_Draw;
  if (pSet->m_SubmissionQueueCount == 0 || !pSet->HasQueues()) return 0;
  XGLWindows* gl = Gl();
  XOglQuadBuffer(s, XOglDamageDraw::kUnitQuad, sizeof(XOglDamageDraw::kUnitQuad));
  const int32_t* L = XOglWorldLocations(d, s, XOglDamageDraw::kNames, XOglDamageDraw::kCount, 1);
  XOglRequire(L[XOglDamageDraw::kPosition]);
  XOglCommonWorldStates();
  gl->ColorMask(1, 1, 1, 1);
  if (L[XOglDamageDraw::kPosition] != -1) {
    gl->VertexAttribPointer(static_cast<uint32_t>(L[XOglDamageDraw::kPosition]), 3, XGL_FLOAT, 0, 12,
                            nullptr);
    gl->EnableVertexAttribArray(static_cast<uint32_t>(L[XOglDamageDraw::kPosition]));
  }
  // The handles are signed, and zero or a negative value means no texture. The test comes before
  // the cast, as -1 would otherwise become a huge texture name.
  const uint32_t uRim = pSet->m_iRimTexture > 0 ? static_cast<uint32_t>(pSet->m_iRimTexture) : 0;
  const uint32_t uLaser =
      pSet->m_iOccluderSurfaceTexture > 0 ? static_cast<uint32_t>(pSet->m_iOccluderSurfaceTexture) : 0;
  {
    XOglDamageCanvases targets(d->GetOglContext());
    // The stamps read what their occluders left in the occluder canvas.
    XOglDamageDraw::BindTextures(L, targets.GetOccluderTexture(), uRim, uLaser);
    // DrawQueue's result is counted as quads of two triangles each, so a result of 5 adds 10.
    d->AddTriangles(2 * XOglDamageDraw::DrawQueue(L, *pSet, targets));
  }
  XOglDamageDraw::UnbindTextures();
  // Every entry is drawn once.
  pSet->ResetQueues();
  return 0;
}

// The order must match kNames in XOglWater. Only the position is an attribute, so it has to stay
// first.
enum WaterName {
  kWPos,
  kWBump,
  kWNormal,
  kWFresnel,
  kWReflection,
  kWModel,
  kWCamera,
  kWScale,
  kWOffset,
  kWColour,
  kWFogStart,
  kWFogEnd,
  kWFogColour,
  kWLevel,
  kWFront,
  kWReflectivity,
  kWCount
};

// Unlike the landscape, the water makes no vertex array. It binds its buffers and sets the
// attribute pointer at every draw, so it has no use for the result of XOglWorldBuffer.
HRESULT XOglWater(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XWaterGeomSet*>(p);
  XWorldGeomDrawState& s = pSet->m_Draw;
  // A vertex is eight floats, or 32 bytes. The attribute set up below reads only the first three
  // of them and uses the full 32 as its stride.
  const size_t uVertices = pSet->m_Vertices.size() / 8;
  if (uVertices == 0 || pSet->m_Indices.empty()) return 0;
  XGLWindows* gl = Gl();
  const bool bChanged = s.bChanged || pSet->IsChanged();
  XOglWorldBuffer(XGL_ARRAY_BUFFER, s.uVertexBuffer, s.bVertexUploaded, bChanged, pSet->m_Vertices.data(),
                  uVertices * 32, "vbo != 0");
  // Water indices are four bytes wide, where the landscape's are two. This size and the index type
  // in the draw call have to change together.
  XOglWorldBuffer(XGL_ELEMENT_ARRAY_BUFFER, s.uIndexBuffer, s.bIndexUploaded, bChanged,
                  pSet->m_Indices.data(), pSet->m_Indices.size() * 4, "ibo != 0");
  s.bChanged = 0;
  pSet->ClearChanged();
  static const char* const kNames[kWCount] = {"INvertPosition",
                                              "_BumpMap",
                                              "_NormalMap",
                                              "_Fresnel",
                                              "_ReflectionTex",
                                              "ModelMatrix",
                                              "_WorldSpaceCameraPos",
                                              "_WaveScale4",
                                              "_WaveOffset",
                                              "_WaterColor",
                                              "fogStart",
                                              "fogEnd",
                                              "fogColor",
                                              "waterLevel",
                                              "frontLevel",
                                              "Reflectivity"};
  // Slots 0 to 2 are filled once, with the names. Slot 3 belongs to the reflection and is set anew
  // at every draw.
  if (s.Locations.size() != kWCount) {
    XOglWorldLocations(d, s, kNames, kWCount, 1);
    XOglRequire(s.Locations[kWPos]);
    s.Textures.assign(4, 0);
    s.Textures[0] = XOglDrawAction::FindTextureResource("WaterBump");
    QEB_ASSERT(s.Textures[0] != 0 && "Could not find Normal Map 1 Texture Resource");
    s.Textures[1] = XOglDrawAction::FindTextureResource("WaterNMB");
    QEB_ASSERT(s.Textures[1] != 0 && "Could not find Normal Map 2 Texture Resource");
    s.Textures[2] = XOglDrawAction::FindTextureResource("Water Fresnel_RGB");
    QEB_ASSERT(s.Textures[2] != 0 && "Could not find Normal Map 2 Texture Resource");
  }
  const int32_t* L = s.Locations.data();
  const bool bReflect = L[kWReflection] != -1;
  // The reflection surface is looked up at every draw: a display made again
  // makes it again. Water that does not reflect, or finds no surface, draws
  // with no reflection.
  s.Textures[3] = 0;
  // Mode 0 looks up no surface, mode 3 takes "DRS_BG" and other values take "WaterReflection".
  if (bReflect && pSet->m_ReflectionMode != 0) {
    XOglContext* pContext = d->GetOglContext();
    XTextureMap* pSurface = pContext ? pContext->FindRenderSurface(pSet->m_ReflectionMode == 3 ? "DRS_BG"
                                                                                              : "WaterReflection")
                                     : nullptr;
    s.Textures[3] = XOglTextureName(pSurface);
  }
  XOglBindUnit(0, L[kWBump] != -1 ? s.Textures[0] : 0);
  if (L[kWBump] != -1) gl->Uniform1i(L[kWBump], 0);
  // The second normal map is bound only for a program that has the reflection sampler; for the
  // others the unit is emptied.
  XOglBindUnit(1, bReflect ? s.Textures[1] : 0);
  if (bReflect && L[kWNormal] != -1) gl->Uniform1i(L[kWNormal], 1);
  // The Fresnel ramp is on unit 2 whether or not the water reflects.
  XOglBindUnit(2, s.Textures[2]);
  if (L[kWFresnel] != -1) gl->Uniform1i(L[kWFresnel], 2);
  XOglBindUnit(3, bReflect ? s.Textures[3] : 0);
  if (bReflect && s.Textures[3]) gl->Uniform1i(L[kWReflection], 3);
  gl->ActiveTexture(XGL_TEXTURE0);

  const XMatrix4f& iv = d->GetInverseViewMatrix();
  // The translation row of the inverse view matrix is the camera's position in the world. This
  // call and the ones below are not guarded, because GL ignores a uniform call whose location is
  // -1.
  gl->Uniform3f(L[kWCamera], iv.m41, iv.m42, iv.m43);
  const float aScale[4] = {pSet->m_WaveScale.x, pSet->m_WaveScale.y, pSet->m_WaveScale.z,
                           pSet->m_WaveScale.w};
  const float aSpeed[4] = {pSet->m_WaveSpeed.x, pSet->m_WaveSpeed.y, pSet->m_WaveSpeed.z,
                           pSet->m_WaveSpeed.w};
  float aOffset[4];
  const XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  // Without a render manager the plain timer drives the waves, so they keep moving either way.
  XOglWaveOffsets(aSpeed, aScale, pRenderManager != nullptr ? pRenderManager->GetWaveTimeMs() : QebGetTimeMs(),
                  aOffset);
  gl->Uniform4fv(L[kWScale], 1, aScale);
  gl->Uniform4fv(L[kWOffset], 1, aOffset);
  // Four floats are read starting at x, so the colour's members must lie next to each other in
  // memory. The same goes for the sixteen floats from m11 and the three of the fog colour below.
  gl->Uniform4fv(L[kWColour], 1, &pSet->m_WaterColour.x);
  gl->UniformMatrix4fv(L[kWModel], 1, 0, &pSet->m_ModelMatrix.m11);
  gl->Uniform1fv(L[kWFogStart], 1, &pSet->m_FogStart);
  gl->Uniform1fv(L[kWFogEnd], 1, &pSet->m_FogEnd);
  gl->Uniform3fv(L[kWFogColour], 1, &pSet->m_FogColor.x);
  gl->Uniform1f(L[kWLevel], pSet->m_WaterLevel);
  gl->Uniform1f(L[kWFront], pSet->m_WaterFrontLevel);
  // Without a reflection texture the strength is forced to 0, whatever the set asks for, so that
  // an empty unit 3 adds nothing.
  gl->Uniform1f(L[kWReflectivity], s.Textures[3] ? pSet->m_Reflectivity : 0.0f);

  gl->Enable(XGL_BLEND);
  // Colour is blended by the source alpha, but the stored alpha is replaced. At a source alpha of
  // 0.4 the colour becomes 0.4 of the water plus 0.6 of what was there, and 0.4 is written as
  // alpha.
  gl->BlendFuncSeparate(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA, XGL_ONE, XGL_ZERO);
  gl->BlendEquationSeparate(XGL_FUNC_ADD, XGL_FUNC_ADD);
  XOglCommonWorldStates();
  // Polygon mode is context state that outlives the draw, so both branches set it. Without the
  // second one, a wireframe draw would leave later water in lines as well.
  if (pSet->m_WireframeMode) {
    gl->PolygonMode(XGL_FRONT_AND_BACK, XGL_LINE);
    gl->LineWidth(1.0f);
  } else {
    gl->PolygonMode(XGL_FRONT_AND_BACK, XGL_FILL);
  }
  // The uploads bind the buffers only when they send data. On a draw where nothing changed, other
  // buffers may be bound by now.
  gl->BindBuffer(XGL_ARRAY_BUFFER, s.uVertexBuffer);
  gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, s.uIndexBuffer);
  if (L[kWPos] != -1) {
    gl->VertexAttribPointer(static_cast<uint32_t>(L[kWPos]), 3, XGL_FLOAT, 0, 32, nullptr);
    gl->EnableVertexAttribArray(static_cast<uint32_t>(L[kWPos]));
  }
  // Indices that point past the vertices are not drawn.
  const bool bInRange = std::all_of(pSet->m_Indices.begin(), pSet->m_Indices.end(),
                                    [uVertices](uint32_t i) { return i < uVertices; });
  // The check reads the whole index list at every draw, so its cost grows with the size of the
  // water mesh.
  if (bInRange) {
    // With an index buffer bound, the pointer is an offset, and null means its start. Otherwise
    // the indices are read from the set's own memory.
    gl->DrawElements(XGL_TRIANGLES, static_cast<int32_t>(pSet->m_Indices.size()), XGL_UNSIGNED_INT,
                     s.bIndexUploaded ? nullptr : pSet->m_Indices.data());
    d->AddTriangles(static_cast<uint32_t>(pSet->m_Indices.size() / 3));
  } else {
    QEB_ASSERT(false && "a water index lies past the vertices");
  }
  return 0;
}

// The order must match kNames in XOglGirders, with the one attribute first. The entries from kGPos
// to kGTexture must also stay together, as the lookup requires that whole range.
enum GirderName {
  kGPos,
  kGCentre,
  kGAngle,
  kGDims,
  kGTexture,
  kGDamage,
  kGDamagedLand,
  kGUV,
  kGAdditive,
  kGAmbient,
  kGAmbientRect,
  kGCount
};

// Each girder is the same quad drawn once more; its place, angle, size and texture scale come from
// uniforms set just before the draw.
HRESULT XOglGirders(XActionBase* a, XContainer* p) {
  XOglDrawAction* d = XOglDrawOf(a);
  auto* pSet = static_cast<XGirderGeomSet*>(p);
  XWorldGeomDrawState& s = pSet->m_Draw;
  if (pSet->m_GirdersCount <= 0 || !pSet->HasArrays()) return 0;
  XGLWindows* gl = Gl();
  // Two triangles covering -1 to 1 in x and y at z 0, written out as six vertices, so no index
  // buffer is needed.
  static const float kQuad[18] = {1, -1, 0, -1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0, -1, 1, 0};
  XOglQuadBuffer(s, kQuad, sizeof(kQuad));
  static const char* const kNames[kGCount] = {"INvertPosition", "centerPosition", "angle",
                                              "dimensions",     "sTexture",       "sDamage",
                                              "sDamagedLand",   "uvMultiplier",   "AdditiveColor",
                                              "sAmbientMap",    "ambientMapRect"};
  if (s.Locations.size() != kGCount) {
    XOglWorldLocations(d, s, kNames, kGCount, 1);
    for (int i = kGPos; i <= kGTexture; ++i) XOglRequire(s.Locations[i]);
    s.Textures.assign(2, 0);
    if (s.Locations[kGDamage] != -1) s.Textures[0] = XOglSurfaceTexture(d, "DRS_FullSurfaceColor");
    if (s.Locations[kGDamagedLand] != -1) s.Textures[1] = XOglDrawAction::FindTextureResource("DamagedLand");
  }
  const int32_t* L = s.Locations.data();
  gl->Enable(XGL_BLEND);
  // This sets the equation for colour and alpha together, so the MAX that a blended landscape
  // leaves on alpha does not carry over to the girders.
  gl->BlendEquation(XGL_FUNC_ADD);
  gl->BlendFunc(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA);
  XOglCommonWorldStates();
  XOglDamageUnits(L[kGDamage], s.Textures[0], L[kGDamagedLand], s.Textures[1]);
  XOglAmbientUnit(d, L[kGAmbient], L[kGAmbientRect]);
  // The cast is sound because a count of zero or less has already returned. The cap keeps the loop
  // within kMaxGirders even when the count is larger.
  const uint32_t uGirders = std::min(static_cast<uint32_t>(pSet->m_GirdersCount), XGirderGeomSet::kMaxGirders);
  for (uint32_t uGirder = 0; uGirder < uGirders; ++uGirder) {
    const XGirderDesc& g = pSet->GetGirders()[uGirder];
    // A texture index past the four textures is not drawn.
    if (g.textureIndex < 0 || static_cast<uint32_t>(g.textureIndex) >= XGirderGeomSet::kTextures) continue;
    // A live preview is drawn without its green.
    if (L[kGAdditive] != -1)
      gl->Uniform4f(L[kGAdditive], g.r, g.state == XGirderDesc::kStateLive ? 0.0f : 1.0f, g.b, g.a);
    const float aCentre[3] = {g.x, g.y, g.z};
    gl->Uniform3fv(L[kGCentre], 1, aCentre);
    gl->Uniform1f(L[kGAngle], XOglGirderAngle(g.angle));
    gl->Uniform2f(L[kGDims], g.width, g.height);
    const XVector2f& size = pSet->m_TextureSizes[g.textureIndex];
    QEB_ASSERT(size.x > 0 && "textureSize.x > 0");
    QEB_ASSERT(size.y > 0 && "textureSize.y > 0");
    // The multiplier is the number of texture lengths that fit on the girder: a width of 300 with
    // a texture 100 wide gives 3. The test avoids a division by zero where asserts do not stop the
    // program.
    if (size.x > 0 && size.y > 0) gl->Uniform2f(L[kGUV], g.width / size.x, g.height / size.y);
    if (L[kGPos] != -1) {
      gl->VertexAttribPointer(static_cast<uint32_t>(L[kGPos]), 3, XGL_FLOAT, 0, 12, nullptr);
      gl->EnableVertexAttribArray(static_cast<uint32_t>(L[kGPos]));
    }
    const uint32_t uTexture = pSet->m_TextureHandles[g.textureIndex];
    if (uTexture == 0 || L[kGTexture] == -1) {
      QEB_ASSERT(false && "PROBLEMS WITH THE GIRDER TEXTURE");
    } else {
      XOglBindUnit(0, uTexture);
      gl->Uniform1i(L[kGTexture], 0);
    }
    gl->DrawArrays(XGL_TRIANGLES, 0, 6);
    d->AddTriangles(2);
  }
  return 0;
}

// Pairs each geometry set's class id with its handler. The row of nulls marks the end and must
// stay last.
const XActionMethodBinding kXOglWorldMethods[] = {
    {&CLSID_XLandscapeGeomSet, &XOglLandscape, 1, 0},
    {&CLSID_XDamageGeomSet, &XOglDamage, 1, 0},
    {&CLSID_XWaterGeomSet, &XOglWater, 1, 0},
    {&CLSID_XGirderGeomSet, &XOglGirders, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XOglWorldMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XOglDrawAction, "XOglDrawAction_Methods",
    nullptr, kXOglWorldMethods,          0};

}  // namespace

// Each offset is speed times scale times a time that grows by 1 every 20 seconds, with whole steps
// dropped. Speed 10 and scale 0.1 after 30000 ms give t = 1.5, a product of 1.5 and an offset of
// 0.5. fmod keeps the sign, so a speed of -10 gives -0.5.
void XOglWaveOffsets(const float aSpeed[4], const float aScale[4], uint64_t uMilliseconds, float aOut[4]) {
  const float t = static_cast<float>(uMilliseconds) / 1000.0f / 20.0f;
  for (int i = 0; i < 4; ++i) aOut[i] = std::fmod(aSpeed[i] * aScale[i] * t, 1.0f);
}

// Converts degrees to radians: 90 becomes about 1.5708.
float XOglGirderAngle(float fDegrees) { return fDegrees * 3.1415927f / 180.0f; }

// Resets the draw state of every live instance of the four world sets, so that their next draw
// makes buffers and looks up names and textures again. No GL object is deleted here; the stored
// names are simply dropped.
void XOglDrawAction::ForgetWorldDrawStates() {
  // pKind is a null pointer that only carries the set's type into the lambda and is never
  // dereferenced.
  auto forget = [](auto& c_class, auto* pKind) {
    using Set = std::remove_pointer_t<decltype(pKind)>;
    for (IXUnknown* p = c_class.GetFirstInstance(); p != nullptr; p = c_class.GetNextInstance(p)) {
      XWorldGeomDrawState& s = static_cast<Set*>(XContainerFromUnknown(p))->m_Draw;
      // A default state has to read as nothing made yet: the handlers look for an iVertexArray of
      // -1, cleared upload flags and an empty Locations.
      s = XWorldGeomDrawState{};
      s.bChanged = 1;
    }
  };
  forget(XLandscapeGeomSet::c_class, static_cast<XLandscapeGeomSet*>(nullptr));
  forget(XDamageGeomSet::c_class, static_cast<XDamageGeomSet*>(nullptr));
  forget(XWaterGeomSet::c_class, static_cast<XWaterGeomSet*>(nullptr));
  forget(XGirderGeomSet::c_class, static_cast<XGirderGeomSet*>(nullptr));
}

void XOglDrawAction::SetTextureFinder(TextureFinder pfnFinder) { s_pfnTextureFinder = pfnFinder; }
// Returns 0, the value the handlers treat as no texture, when no finder is installed.
uint32_t XOglDrawAction::FindTextureResource(const char* pszName) {
  return s_pfnTextureFinder ? s_pfnTextureFinder(pszName) : 0;
}

// The node lives in the unnamed namespace, so this function is how other source files reach it.
ComponentRegistryNode* XOglWorldMethodsNode() { return &g_XOglWorldMethodsNode; }

// A new group of handlers has to be added to this list to be returned with the others. The vector
// holds plain pointers and does not own the nodes.
std::vector<ComponentRegistryNode*> XOglDrawMethodNodes() {
  return {XOglGeometryMethodsNode(), XOglTextureMethodsNode(), XOglPassMethodsNode(), XOglWorldMethodsNode(),
          XOglSpriteMethodsNode()};
}
