// The drawing pieces the HUD elements share: the primitive system and its
// captures, the HUD's fonts, the small panel box under a line of text, the
// shadowed text itself and the team colours. Every text the HUD shows is
// drawn once into a capture and shown from it (ZarnHUDMan keeps the frame's
// budget of re-rendered captures). Main thread (graphical updates) only.
//
// The flat elements share the name-plate layer, so their draw orders keep
// them apart: the plates 3i, 3i + 1, 3i + 2 (200 for the current creature),
// and the numbers, the fuse timer, the pointers, the pop-ups and the flat
// target pictures 300 and up, over every plate. The five markers are
// meshes (ZarnHUDMarkerMesh) in the same layer.
//
// The panel art ("HU_NamePanel_*") is not in the data: the box is drawn as
// a plain dark box of the art's size, and the HUD says so once.
#pragma once

#include <cstdint>
#include <string>

class FM_Font;
class cRM_Texture;
class XPrimitiveSystem;
struct CXPrimitiveCaptureNode;

class ZarnHUDDraw {
 public:
  // The panel box's pieces in pixels: the box is stretched by the text
  // width (its own width is one pixel), the caps sit at its ends.
  static constexpr float kBoxWidth = 1.0f;
  static constexpr float kBoxHeight = 26.0f;
  static constexpr float kCapWidth = 6.0f;
  static constexpr const char* kPlateFace = "PQX-SerifBold";
  static constexpr const char* kPromptFace = "DuvuzizaZaravu-Virovud";

  // The render manager's primitive system, or null without one.
  static XPrimitiveSystem* GetPrims();
  // A registered font of the face at the pixel size, or null.
  static FM_Font* FindFont(const char* pszFace, int32_t iPixelSize);
  // Puts the text's glyphs on the font page before anything is drawn with
  // them: a capture keeps the pixels its glyphs had when it was drawn.
  // Answers the text's measured width (0 without a font).
  static int32_t PrepareText(FM_Font* pFont, const char* pszText, bool bUtf8);

  // Starts a capture in place of the old one (freed and cleared first).
  static void BeginCapture(CXPrimitiveCaptureNode*& rpCapture);
  // Ends it into the handle (null when nothing was drawn or no room).
  static void EndCapture(CXPrimitiveCaptureNode*& rpCapture);
  // Frees the capture once and clears the handle; nothing for none.
  static void FreeCapture(CXPrimitiveCaptureNode*& rpCapture);
  // The capture centred at (x, y); false without one.
  static bool DrawCapture(int32_t iLayer, int32_t iOrder, float fX, float fY, const CXPrimitiveCaptureNode* pCapture);
  // The capture's size, 0 without one.
  static float CaptureWidth(const CXPrimitiveCaptureNode* pCapture);
  static float CaptureHeight(const CXPrimitiveCaptureNode* pCapture);

  // The panel box of width fWidth with its top-left corner at (left, y),
  // the caps outside it.
  static void DrawPanelBox(int32_t iLayer, float fLeft, float fY, float fWidth, int32_t iOrder, bool bVital);
  // One line of text centred on x, its shadow shifted by (dx, dy); the
  // font keeps centred alignment and the box.
  static void DrawShadowedText(FM_Font& rFont, int32_t iLayer, float fX, float fY, const char* pszText,
                               const float afColour[4], const float afShadow[4], float fShadowDx, float fShadowDy,
                               int32_t iShadowOrder, int32_t iTextOrder, bool bUtf8);
  // A caption as the plate and the fuse timer draw it: the box of the text
  // width plus 20 with its top at y, and the text over its middle in the
  // colour with the plate's shadow (0, 0, 0, 150/255) at (+1, -1). The
  // measured text width is answered.
  static float DrawCaption(FM_Font* pFont, int32_t iLayer, float fCentreX, float fY, const std::string& strText,
                           const float afColour[4], int32_t iBoxOrder, int32_t iShadowOrder, int32_t iTextOrder,
                           bool bVital);

  // -- Flat shapes: the target cursor's pictures, pointers and icon tiles ----
  // A quad of w x h whose middle is at (x, y), turned by the angle (radians,
  // counter-clockwise).
  static void DrawTurnedQuad(int32_t iLayer, float fX, float fY, float fW, float fH, float fAngle,
                             const float afColour[4], int32_t iOrder);
  // The same quad with a texture's part (u0, v0, u1, v1) on it.
  static void DrawTurnedTexturedQuad(int32_t iLayer, uint32_t uTexture, const float afUV[4], float fX, float fY,
                                     float fW, float fH, float fAngle, const float afColour[4], int32_t iOrder);
  // An arrow pointing along the angle (radians; 0 points right) with its tip
  // at (x, y): a shaft and a square head turned by 45 degrees.
  static void DrawArrow(int32_t iLayer, float fTipX, float fTipY, float fLength, float fAngle, const float afColour[4],
                        int32_t iOrder);
  // A square outline of side s about (x, y), turned by the angle.
  static void DrawFrame(int32_t iLayer, float fX, float fY, float fSide, float fThickness, float fAngle,
                        const float afColour[4], int32_t iOrder);
  // An equipment icon: a tile of side s about (x, y) in the kind's own
  // colour, with an inner mark whose shape the kind also picks, turned by
  // the angle, at the alpha.
  static void DrawIconTile(int32_t iLayer, uint32_t uKind, float fX, float fY, float fSide, float fAngle, float fAlpha,
                           int32_t iOrder);
  // The UI texture of an icon id, or of a picture's file name when one is
  // given, with its GPU texture made; null when the data has none.
  static cRM_Texture* FindIcon(uint16_t uId, const char* pszName);
  // The icon picture's own width, or the fallback when the data has none.
  static float IconSide(uint16_t uId, const char* pszName, float fFallback);
  // An equipment icon of side s about (x, y), turned by the angle, at the
  // alpha: its picture, or the kind's tile when the data has none (said
  // once). The kind of the tile is the id, or the name's hash.
  static void DrawIcon(int32_t iLayer, uint16_t uId, const char* pszName, float fX, float fY, float fSide,
                       float fAngle, float fAlpha, int32_t iOrder);
  // The kind's colour: hues spread by the golden ratio, so neighbours differ.
  static void IconColour(uint32_t uKind, float afOut[4]);

  // A 32-bit colour, byte 0 first, as four channels of 0..1.
  static void UnpackColour(uint32_t uColour, float afOut[4]);
  // The colour of the turn's team (opaque white without a turn).
  static void TurnTeamColour(float afOut[4]);
  // Says once per run that a picture the HUD wants is not in the data.
  static void NoteMissingArt();
};
