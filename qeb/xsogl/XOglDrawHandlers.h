// What the OpenGL draw action's handler groups share: their binding lists,
// the lookups between groups and the small helpers every group uses.
// Included by the draw action's sources only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"

struct ComponentRegistryNode;
class XImage;
class XMultiPageSpriteSet;
class XSpriteSet;
class XPlaneAlignedSpriteSet;
class XParticleSet;
struct XMatrix4f;
class XPsTexFont;
class XPsParticleSet;
class XPsMultiTexFontPage;
class XOglDrawAction;
class XPrimitiveSystem;
class SceneScript;
class XScreenText;
class XTexFont;

// The binding lists of the handler groups, all under the draw action's class.
std::vector<ComponentRegistryNode*> XOglDrawMethodNodes();
ComponentRegistryNode* XOglGeometryMethodsNode();
ComponentRegistryNode* XOglTextureMethodsNode();
ComponentRegistryNode* XOglPassMethodsNode();
ComponentRegistryNode* XOglWorldMethodsNode();
ComponentRegistryNode* XOglSpriteMethodsNode();

inline XGLWindows* Gl() { return XGLWindows::GetInstance(); }

// An array member's elements and count (null and 0 without the array).
template <class T>
const T* XOglArrayElements(QebArray* pArray, uint32_t& rCount) {
  rCount = pArray ? pArray->GetElementCount() : 0;
  return rCount ? reinterpret_cast<const T*>(pArray->GetElements()) : nullptr;
}
// Whether geometry goes through buffer objects (else client memory).
inline bool XOglBuffersInUse() { return Gl()->SupportsVertexBufferObjects() && Gl()->GetUseVertexBuffers(); }

inline XOglDrawAction* XOglDrawOf(XActionBase* a) {
  return static_cast<XOglDrawAction*>(XAction::FromBase(a));
}

// The depth texture of a canvas (null when it has none).
inline XTextureMap* XOglCanvasDepthTexture(XRenderCanvas* pCanvas) {
  return static_cast<XTextureMap*>(pCanvas->m_pDepthBuffer);
}

// The driver texture of a texture map: the image's when the image has one,
// else the one the map was given.
uint32_t XOglTextureName(XTextureMap* pMap);

// Uploads every level of the image to the bound texture (target 0: 2-D or
// 3-D by the image). False when the format has no OpenGL form; nothing is
// sent then.
bool XOglUploadImage(XImage* pImage, bool b3D, uint32_t uTarget);
// Sets wrap, filters and anisotropy of GL_TEXTURE_2D from the stage; true
// when the minification filter uses mip maps.
bool XOglApplyTextureParameters(XTextureStage* pStage);

// The values the passes compute, for the handlers and their tests.
// A light's radius from its attenuation, intensity and brightest component.
float XOglLightRadius(float fLinear, float fQuadratic, float fIntensity, float fMaxColour);
// The water's four wave offsets at the engine time.
void XOglWaveOffsets(const float aSpeed[4], const float aScale[4], uint64_t uMilliseconds, float aOut[4]);
// A girder's angle in radians.
float XOglGirderAngle(float fDegrees);
// The shader attribute a vertex data set binds to: its name without the
// first point. False for a name longer than 256 characters.
bool XOglAttributeName(const char* pszDataSet, char (&szOut)[257]);
// The vertices of a text's glyph quads on one font page: per enabled glyph
// of that page four corners (bottom left, bottom right, top right, top
// left), each position 3, texture 2 and colour 4 floats.
void XOglGlyphQuads(const XMultiPageSpriteSet& set, const XPsMultiTexFontPage& page, uint32_t uPage,
                    std::vector<float>& rVertices);
// The same for a sprite set of one picture: every enabled sprite's frame
// is a cell of the font's tables.
void XOglSpriteSetQuads(const XSpriteSet& set, const XPsTexFont& font, std::vector<float>& rVertices);
// The image cells of a sprite set's font (an XPsTexFont or an XTexFont):
// origin and size per image index; none for another container.
struct XOglSpriteCells {
  const XCoord2f* pCoords = nullptr;
  const XVector2f* pSizes = nullptr;
  uint32_t uCount = 0;
};
XOglSpriteCells XOglSpriteCellsOf(XContainer* pFont);
// The quads of the sets drawn without a buffer of their own, four corners
// each (bottom left, bottom right, top right, top left; position 3,
// texture 2 and colour 4 floats) with the image's cell (u, v), (u + w, v),
// (u + w, v + h), (u, v + h): a billboard set's and a particle set's in
// eye space (the centre through the model-view, the corners about it, so
// that they face the viewer), a plane-aligned set's in world space along
// its two axes. Sprites that are disabled or whose image has no cell are
// left out; a particle's size is both its half-extents and its colour is
// taken as the driver's byte.
void XOglBillboardQuads(const XSpriteSet& set, const XOglSpriteCells& cells, const XMatrix4f& modelView,
                        std::vector<float>& rOut);
void XOglPlaneAlignedQuads(const XPlaneAlignedSpriteSet& set, const XOglSpriteCells& cells,
                           std::vector<float>& rOut);
void XOglParticleSetQuads(const XParticleSet& set, const XOglSpriteCells& cells, const XMatrix4f& modelView,
                          std::vector<float>& rOut);
// A particle set's quads: per particle (at most uMaxParticles) four corners
// (bottom left, bottom right, top right, top left of its cell), each
// position 4 (w = 1), texture 2 and colour 4 floats, written to pOut.
// Frame f of a sheet of c columns is column f mod c, row c - f / c - 1; the
// half-width is the particle's size, the half-height StretchMul times it
// (times the speed over InitialSpeed when stretched by speed); the quad
// turns by the rotation, or along the velocity with RLM_VELOCITY. Answers
// the particles written.
inline constexpr uint32_t kPsParticleVertexFloats = 10;
uint32_t XOglPsParticleQuads(const XPsParticleSet& set, float* pOut, uint32_t uMaxParticles);

// A screen text's glyph size when its item gives none (the overlay's cell).
inline constexpr uint32_t XOglDebugTextCell = 16;
// The glyph quads of a screen text's items as font records (kind 6) of the
// primitive layer: per printable character the font's cell of that code,
// a square of the item's font size whose top-left corner is the pen, the
// pen moving on by the size (a blank or a code past the font's cells only
// moves it). Item positions are display pixels from its top-left corner,
// y down. Answers the records added; it stops when the layer is full.
uint32_t XOglScreenTextGlyphs(const XScreenText& text, const XTexFont& font, uint32_t uTexture, float fWidth,
                              float fHeight, XPrimitiveSystem& rSystem, int32_t iLayer);
// Whether the primitive system's overlay layer lies past the scene
// script's layers (the overlay's glyphs are drawn on it at once).
bool XOglOverlayLayerFree(const XPrimitiveSystem& rSystem, const SceneScript* pScript);
// The draw action's handler of XScreenText: its glyphs drawn at once on the
// primitive system's overlay layer, in display pixels.
HRESULT XOglScreenText(XActionBase* a, XContainer* p);
