/*
 * Draws the HUD's common pieces: panels, captions, icons, arrows and frames, and wraps text
 * preparation and captures. Nearly everything ends in the primitive system fetched by GetPrims,
 * and turned shapes all go through DrawTurnedTexturedQuad. Text must be prepared before it is
 * drawn, and a capture must be begun before it is ended. Where art cannot be found, plain shapes
 * take its place and a single log line says so.
 */
#include "game/frontend/ZarnHUDDraw.h"

#include <cmath>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace ZarnHUDDrawLocal {

// The plain box and caps standing in for the panel art: dark, mostly opaque,
// so that team-coloured text reads over sky and land alike; the vital set a
// little warmer.
constexpr float kBoxColour[4] = {0.08f, 0.08f, 0.10f, 0.78f};
constexpr float kVitalBoxColour[4] = {0.22f, 0.12f, 0.04f, 0.82f};
constexpr float kPlateShadow[4] = {0.0f, 0.0f, 0.0f, 150.0f / 255.0f};
// The plate's art: left cap, box, right cap.
constexpr const char* kPanelArt[3] = {"HU_NamePanel_01.png", "HU_NamePanel_02.png", "HU_NamePanel_03.png"};
constexpr const char* kVitalPanelArt[3] = {"HU_NamePanelVital_01.png", "HU_NamePanelVital_02.png",
                                           "HU_NamePanelVital_03.png"};

}  // namespace ZarnHUDDrawLocal

// Null while there is no render manager; the helpers test for it and then draw nothing.
XPrimitiveSystem* ZarnHUDDraw::GetPrims() {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  return pRm != nullptr ? &pRm->GetPrimitiveSystem() : nullptr;
}

FM_Font* ZarnHUDDraw::FindFont(const char* pszFace, int32_t iPixelSize) {
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  return pFonts != nullptr ? pFonts->FindFont(pszFace, iPixelSize) : nullptr;
}

// Measuring makes the font produce the glyphs it lacks, so this is called for the width and also
// to have them ready before drawing. Null input gives a width of 0.
int32_t ZarnHUDDraw::PrepareText(FM_Font* pFont, const char* pszText, bool bUtf8) {
  if (pFont == nullptr || pszText == nullptr) return 0;
  const int32_t iWidth = pFont->GetTextWidth(pszText, bUtf8);
  // Flushing and updating are needed only when the text brought new glyphs; a repeated text skips
  // both.
  if (pFont->HasNewGlyphs()) {
    pFont->FlushNewGlyphs();
    FM_FontManager::GetInstance()->Update();
  }
  return iWidth;
}

void ZarnHUDDraw::BeginCapture(CXPrimitiveCaptureNode*& rpCapture) {
  XPrimitiveSystem* pPrims = GetPrims();
  if (pPrims == nullptr) return;
  pPrims->BeginCapture(rpCapture, false);  // frees the old one
  // The old node is gone once the new capture begins, so the caller's pointer is cleared at once
  // and cannot be used while recording.
  rpCapture = nullptr;
}

// Always overwrites the caller's handle: with the new capture, or with null if there is no
// primitive system.
void ZarnHUDDraw::EndCapture(CXPrimitiveCaptureNode*& rpCapture) {
  XPrimitiveSystem* pPrims = GetPrims();
  rpCapture = pPrims != nullptr ? pPrims->EndCapture() : nullptr;
}

void ZarnHUDDraw::FreeCapture(CXPrimitiveCaptureNode*& rpCapture) {
  if (rpCapture == nullptr) return;
  if (XPrimitiveSystem* pPrims = GetPrims()) pPrims->DrawCapture(rpCapture);
  rpCapture = nullptr;
}

bool ZarnHUDDraw::DrawCapture(int32_t iLayer, int32_t iOrder, float fX, float fY,
                              const CXPrimitiveCaptureNode* pCapture) {
  XPrimitiveSystem* pPrims = GetPrims();
  return pPrims != nullptr && pCapture != nullptr &&
         pPrims->DrawCapturedNode(iLayer, iOrder, fX, fY, const_cast<CXPrimitiveCaptureNode*>(pCapture));
}

// No capture counts as size 0, so layouts can ask without testing first.
float ZarnHUDDraw::CaptureWidth(const CXPrimitiveCaptureNode* pCapture) {
  return pCapture != nullptr ? pCapture->m_fW : 0.0f;
}

float ZarnHUDDraw::CaptureHeight(const CXPrimitiveCaptureNode* pCapture) {
  return pCapture != nullptr ? pCapture->m_fH : 0.0f;
}

void ZarnHUDDraw::DrawPanelBox(int32_t iLayer, float fLeft, float fY, float fWidth, int32_t iOrder, bool bVital) {
  using namespace ZarnHUDDrawLocal;
  XPrimitiveSystem* pPrims = GetPrims();
  if (pPrims == nullptr) return;
  // The plate's art: the caps outside the stretched box, at full height.
  const char* const* ppszArt = bVital ? kVitalPanelArt : kPanelArt;
  // The art is used only when all three pieces are there; one missing piece turns the whole panel
  // plain, so real caps never meet a plain box.
  const cRM_Texture* apArt[3] = {FindIcon(0, ppszArt[0]), FindIcon(0, ppszArt[1]), FindIcon(0, ppszArt[2])};
  if (apArt[0] != nullptr && apArt[1] != nullptr && apArt[2] != nullptr) {
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // fLeft and fWidth describe the box alone. For a left of 100 and a width of 200, the right cap
    // begins at 300 and the left one ends at 100, so the panel is wider than asked by two caps.
    const float afLeft[3] = {fLeft - kCapWidth, fLeft, fLeft + fWidth};
    const float afWidth[3] = {kCapWidth, fWidth, kCapWidth};
    for (int i = 0; i < 3; ++i)
      pPrims->AddTexturedRectUV(iLayer, apArt[i]->GetTextureName(), apArt[i]->GetTexRect(), afLeft[i], fY, afWidth[i],
                                kBoxHeight, 0.0f, iOrder, afWhite, 0);
    return;
  }
  NoteMissingArt();
  const float* pColour = bVital ? kVitalBoxColour : kBoxColour;
  pPrims->AddRect(iLayer, fLeft, fY, fWidth, kBoxHeight, 0.0f, iOrder, pColour, 0);
  // The caps are a little shorter than the box: rounded ends at a glance.
  pPrims->AddRect(iLayer, fLeft - kCapWidth, fY - 2.0f, kCapWidth, kBoxHeight - 4.0f, 0.0f, iOrder, pColour, 0);
  // Lowering the top by 2 and taking 4 off the height leaves 2 free at the top and at the bottom,
  // so both caps stay centred on the box.
  pPrims->AddRect(iLayer, fLeft + fWidth, fY - 2.0f, kCapWidth, kBoxHeight - 4.0f, 0.0f, iOrder, pColour, 0);
}

// Centres both copies on fX. The font keeps the alignment set here, so code that uses the same
// font afterwards must set its own.
void ZarnHUDDraw::DrawShadowedText(FM_Font& rFont, int32_t iLayer, float fX, float fY, const char* pszText,
                                   const float afColour[4], const float afShadow[4], float fShadowDx, float fShadowDy,
                                   int32_t iShadowOrder, int32_t iTextOrder, bool bUtf8) {
  rFont.SetAlignment(1);
  rFont.DrawTextAt(iLayer, iShadowOrder, fX + fShadowDx, fY + fShadowDy, pszText, afShadow, bUtf8);
  rFont.SetAlignment(1);
  rFont.DrawTextAt(iLayer, iTextOrder, fX, fY, pszText, afColour, bUtf8);
}

// Fits a panel around the text and centres both on fCentreX. The result is the text's width, not
// the panel's.
float ZarnHUDDraw::DrawCaption(FM_Font* pFont, int32_t iLayer, float fCentreX, float fY, const std::string& strText,
                               const float afColour[4], int32_t iBoxOrder, int32_t iShadowOrder, int32_t iTextOrder,
                               bool bVital) {
  const float fTextWidth = static_cast<float>(PrepareText(pFont, strText.c_str(), true));
  // The 20 is spare room for both sides together. With no font the text width is 0 and a bare
  // panel 20 wide is still drawn.
  const float fWidth = kBoxWidth * fTextWidth + 20.0f;
  // For a centre of 400 and a width of 220 the box begins at 290, and its caps reach further out.
  const float fLeft = fCentreX - fWidth / 2.0f;
  DrawPanelBox(iLayer, fLeft, fY, fWidth, iBoxOrder, bVital);
  if (pFont == nullptr) return fTextWidth;
  pFont->SetBox(fLeft, fY, fLeft - kBoxWidth * fWidth, fY + kBoxHeight * 0.5f);
  // fY is the panel's top edge, so the text goes half a box height down, raised by 1.
  const float fTextY = fY - kBoxHeight * 0.5f + 1.0f;
  DrawShadowedText(*pFont, iLayer, fLeft + fWidth / 2.0f, fTextY, strText.c_str(), afColour,
                   ZarnHUDDrawLocal::kPlateShadow, 1.0f, -1.0f, iShadowOrder, iTextOrder, true);
  return fTextWidth;
}

// The lowest byte is the first channel: 0x80FF0000 gives 0, 0, 1 and about 0.5.
void ZarnHUDDraw::UnpackColour(uint32_t uColour, float afOut[4]) {
  for (int i = 0; i < 4; ++i) afOut[i] = static_cast<float>((uColour >> (8 * i)) & 0xFFu) / 255.0f;
}

// White stands in when there is no turn or no match, so callers always get a usable colour. The
// match is tested before its team colours are asked for.
void ZarnHUDDraw::TurnTeamColour(float afOut[4]) {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr || !MatchSpec::IsAlive()) {
    for (int i = 0; i < 4; ++i) afOut[i] = 1.0f;
    return;
  }
  UnpackColour(MatchSpec::GetTeamColour(pTurn->GetCurrentTeamIndex()), afOut);
  // The team colour's own alpha is dropped, so the marker is fully opaque.
  afOut[3] = 1.0f;
}

void ZarnHUDDraw::NoteMissingArt() {
  // The flag lasts for the whole run: callers may report every frame, but only the first report is
  // logged.
  static bool s_bNoted = false;
  if (s_bNoted) return;
  s_bNoted = true;
  MatchFlowLog(
      "ZarnHUD: some of the plate, pointer, replay and icon art (\"HU_NamePanel*\", \"HU_SideArrow_01.png\", "
      "\"HU_RecordDot_01.png\", \"HU_RecordR_01.png\", the equipment icons) is not in the data: plain shapes are "
      "drawn in its place");
}

// A plain quad is a textured one with texture 0 and no coordinates.
void ZarnHUDDraw::DrawTurnedQuad(int32_t iLayer, float fX, float fY, float fW, float fH, float fAngle,
                                 const float afColour[4], int32_t iOrder) {
  DrawTurnedTexturedQuad(iLayer, 0, nullptr, fX, fY, fW, fH, fAngle, afColour, iOrder);
}

// fX and fY are the quad's centre, and fAngle is in radians, counter-clockwise with y pointing up.
void ZarnHUDDraw::DrawTurnedTexturedQuad(int32_t iLayer, uint32_t uTexture, const float afUV[4], float fX, float fY,
                                         float fW, float fH, float fAngle, const float afColour[4], int32_t iOrder) {
  XPrimitiveSystem* pPrims = GetPrims();
  if (pPrims == nullptr) return;
  XPrimitive* p = pPrims->AddPrimitive(iLayer);
  if (p == nullptr) return;
  p->uKind = XPrimitive::kQuad;
  p->m_TexID[0] = uTexture;
  // Without coordinates the primitive keeps those it was created with.
  if (afUV != nullptr)
    for (int i = 0; i < 4; ++i) p->afTexCoords[i] = afUV[i];
  // Corners through the matrix: a unit quad scaled, turned, then moved.
  p->uFlags = XPrimitive::kFlagMatrix | XPrimitive::kFlagDepthAsZ;
  // The unit quad is centred on the origin, so scaling and turning happen about its middle.
  p->fX = -0.5f;
  p->fY = 0.5f;
  p->fWidth = 1.0f;
  p->fHeight = 1.0f;
  p->iOrder = iOrder;
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  // Column by column: the turned and scaled x axis, the same for y, z unchanged, then the move.
  // For a 40 by 20 quad at 100, 50 with no turn, the corner -0.5, 0.5 lands on 80, 60; turned by
  // 90 degrees it lands on 90, 30.
  const float m[16] = {c * fW, s * fW, 0.0f, 0.0f, -s * fH, c * fH, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, fX, fY, 0.0f, 1.0f};
  for (int i = 0; i < 16; ++i) p->afMatrix[i] = m[i];
  p->SetAllColours(afColour);
}

// The arrow is built backwards from its tip, which stays at fTipX, fTipY whatever the angle, and
// fAngle is the direction it points in.
void ZarnHUDDraw::DrawArrow(int32_t iLayer, float fTipX, float fTipY, float fLength, float fAngle,
                            const float afColour[4], int32_t iOrder) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  const float fHead = fLength * 0.45f;
  // The head: a square turned 45 degrees whose far corner is the tip.
  const float fHalfDiagonal = fHead * 0.7071068f;
  DrawTurnedQuad(iLayer, fTipX - c * fHalfDiagonal, fTipY - s * fHalfDiagonal, fHead, fHead, fAngle + 0.7853982f,
                 afColour, iOrder);
  // The shaft behind it.
  const float fShaft = fLength - fHalfDiagonal;
  // For a length of 100 the head's side is 45 and its centre lies 31.8 behind the tip. The shaft
  // is 68.2 long with its middle at 65.9, so it runs from the head's centre to exactly 100 behind
  // the tip.
  const float fMid = fHalfDiagonal + fShaft * 0.5f;
  DrawTurnedQuad(iLayer, fTipX - c * fMid, fTipY - s * fMid, fShaft, fLength * 0.22f, fAngle, afColour, iOrder);
}

void ZarnHUDDraw::DrawFrame(int32_t iLayer, float fX, float fY, float fSide, float fThickness, float fAngle,
                            const float afColour[4], int32_t iOrder) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  // Moves each bar in by half its thickness, so the frame's outer size is fSide. A side of 50 and
  // a thickness of 4 give 23, and the bars' outer edges lie at 25.
  const float d = (fSide - fThickness) * 0.5f;
  // Four bars: right, top, left, bottom.
  const float afOffsets[4][2] = {{d, 0.0f}, {0.0f, d}, {-d, 0.0f}, {0.0f, -d}};
  for (int i = 0; i < 4; ++i) {
    // The offset is turned by the same angle as the bar, so the four stay joined when the frame is
    // turned.
    const float ox = afOffsets[i][0] * c - afOffsets[i][1] * s, oy = afOffsets[i][0] * s + afOffsets[i][1] * c;
    // Even entries are the right and left bars, thin and tall; odd ones are the top and bottom.
    // Each has the full side length, so they overlap at the corners.
    const bool bUpright = i % 2 == 0;
    DrawTurnedQuad(iLayer, fX + ox, fY + oy, bUpright ? fThickness : fSide, bUpright ? fSide : fThickness, fAngle,
                   afColour, iOrder);
  }
}

// Steps of 0.618034 round the colour circle keep neighbouring kinds far apart in hue. Kind 0 is
// red; kind 1 gives 3.708, so sector 3 with a fraction of 0.708, which is a blue of 0.25, 0.45,
// 0.92.
void ZarnHUDDraw::IconColour(uint32_t uKind, float afOut[4]) {
  const float fHue = std::fmod(static_cast<float>(uKind) * 0.618034f, 1.0f) * 6.0f;
  const int iSector = static_cast<int>(fHue) % 6;
  const float f = fHue - std::floor(fHue);
  const float v = 0.92f, lo = 0.25f, rise = lo + (v - lo) * f, fall = v - (v - lo) * f;
  const float table[6][3] = {{v, rise, lo}, {fall, v, lo}, {lo, v, rise}, {lo, fall, v}, {rise, lo, v}, {v, lo, fall}};
  afOut[0] = table[iSector][0];
  afOut[1] = table[iSector][1];
  afOut[2] = table[iSector][2];
  afOut[3] = 1.0f;
}

// A name takes precedence over the id, and id 0 without a name finds nothing.
cRM_Texture* ZarnHUDDraw::FindIcon(uint16_t uId, const char* pszName) {
  cRM_System* pResources = cRM_System::GetInstance();
  if (pResources == nullptr) return nullptr;
  cRM_Resource* pFound = pszName != nullptr ? pResources->FindResource(pszName, cRM_System::kTypeTexture)
                         : uId != 0          ? pResources->GetResource(XID(cRM_System::kTypeTexture, uId))
                                             : nullptr;
  auto* pTexture = static_cast<cRM_Texture*>(pFound);
  // A texture name of 0 means the picture is not ready for drawing yet, so its asset is requested
  // here and the name tested again. Callers therefore get either a drawable texture or null.
  if (pTexture != nullptr && pTexture->GetTextureName() == 0) pTexture->GetAsset();
  return pTexture != nullptr && pTexture->GetTextureName() != 0 ? pTexture : nullptr;
}

// Only the width is used, because icons are drawn as squares.
float ZarnHUDDraw::IconSide(uint16_t uId, const char* pszName, float fFallback) {
  const cRM_Texture* pIcon = FindIcon(uId, pszName);
  return pIcon != nullptr && pIcon->GetWidth() > 0 ? static_cast<float>(pIcon->GetWidth()) : fFallback;
}

void ZarnHUDDraw::DrawIcon(int32_t iLayer, uint16_t uId, const char* pszName, float fX, float fY, float fSide,
                           float fAngle, float fAlpha, int32_t iOrder) {
  if (const cRM_Texture* pIcon = FindIcon(uId, pszName)) {
    const float afColour[4] = {1.0f, 1.0f, 1.0f, fAlpha};
    // The picture's part of its page (the whole texture for one of its own).
    DrawTurnedTexturedQuad(iLayer, pIcon->GetTextureName(), pIcon->GetTexRect(), fX, fY, fSide, fSide, fAngle, afColour,
                           iOrder);
    return;
  }
  uint32_t uKind = pszName != nullptr ? 5381u : uId;
  if (pszName != nullptr)
    for (const char* p = pszName; *p != '\0'; ++p) uKind = uKind * 33u ^ static_cast<uint8_t>(*p);
  DrawIconTile(iLayer, uKind, fX, fY, fSide, fAngle, fAlpha, iOrder);
}

// Edge, tile and mark are added from back to front, all with the same order value. The edge and
// the mark scale their own alpha by fAlpha, so the tile fades as one.
void ZarnHUDDraw::DrawIconTile(int32_t iLayer, uint32_t uKind, float fX, float fY, float fSide, float fAngle,
                               float fAlpha, int32_t iOrder) {
  NoteMissingArt();
  float afColour[4];
  IconColour(uKind, afColour);
  afColour[3] = fAlpha;
  const float afEdge[4] = {0.05f, 0.05f, 0.07f, 0.85f * fAlpha};
  const float afMark[4] = {1.0f, 1.0f, 1.0f, 0.9f * fAlpha};
  // Being 4 larger and equally centred, the edge shows as a border of 2 on each side.
  DrawTurnedQuad(iLayer, fX, fY, fSide + 4.0f, fSide + 4.0f, fAngle, afEdge, iOrder);
  DrawTurnedQuad(iLayer, fX, fY, fSide, fSide, fAngle, afColour, iOrder);
  // The mark: a dot, a bar, a diamond or a cross, by the kind.
  const float m = fSide * 0.32f;
  // The mark changes only every seven kinds: 0 to 6 get the dot, 7 to 13 the bar, 14 to 20 the
  // diamond, 21 to 27 the cross, and 28 the dot again. Within such a group the hue tells the tiles
  // apart.
  switch ((uKind / 7u) % 4u) {
    case 0:
      DrawTurnedQuad(iLayer, fX, fY, m, m, fAngle, afMark, iOrder);
      break;
    case 1:
      DrawTurnedQuad(iLayer, fX, fY, fSide * 0.6f, m * 0.5f, fAngle, afMark, iOrder);
      break;
    case 2:
      DrawTurnedQuad(iLayer, fX, fY, m, m, fAngle + 0.7853982f, afMark, iOrder);
      break;
    default:
      // Two bars turned 45 degrees either way stand at right angles and make the cross.
      DrawTurnedQuad(iLayer, fX, fY, fSide * 0.6f, m * 0.4f, fAngle + 0.7853982f, afMark, iOrder);
      DrawTurnedQuad(iLayer, fX, fY, fSide * 0.6f, m * 0.4f, fAngle - 0.7853982f, afMark, iOrder);
      break;
  }
}
