// Text drawn as the GUI draws it: a text instance of a UI font (the build's
// DejaVu copy) in the GUI's own layer of the game scene script, drawn by
// the frame's passes on llvmpipe off screen (EGL, no X). The letters on
// screen are compared with FreeType's own picture of them.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/worldsystem/WS_ShaderProgram.h"
#include "game/gui/GuiFontDescriptor.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xrm/XTextInstance.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/TestSceneScript.h"

namespace guitextdraw {

constexpr int32_t kWidth = 256;
constexpr int32_t kHeight = 128;
constexpr float kEm = 64.0f;  // pixels: the camera shows one unit a pixel
constexpr const char* kLayer = "PostProcessA:PPL_GUI_1";

std::vector<uint8_t> ReadBytes(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GuiTextDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Face = ReadBytes(test_support::DataFolder() + "/UIData/ui_fonts/arial.ttf");
    if (m_Face.empty()) GTEST_SKIP() << "the build's data folder has no UI font";
    StartDrawActionOnce();
    std::string strWhy;
    m_pEgl = test_support::MakeEglTestContext(strWhy);
    if (!m_pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    m_uGame = pDisplays->Create(new XGLDisplay, "Game", m_pEgl.get(), m_pEgl.get());
    ASSERT_NE(m_uGame, 0u);
    m_pRm = new XOpenGLRenderManager;
    XOpenGLRenderManager::c_pTheInstance = m_pRm.Get();
    XRenderInit init;
    ASSERT_EQ(m_pRm->Initialise(&init, nullptr, nullptr), 0);
    ASSERT_NE(test_support::InstallProgramSceneScript(m_pRm.Get(), kWidth, kHeight), nullptr);
    // The GUI's camera: one unit a pixel, the origin in the middle.
    IXUnknown* pObject = QebCreateObject(CLSID_XCamera);
    ASSERT_NE(pObject, nullptr);
    pObject->AddRef();
    void* pOut = nullptr;
    ASSERT_TRUE(SUCCEEDED(pObject->QueryInterface(IID_IXCamera, &pOut)));
    m_pCamera.Attach(static_cast<IXCamera*>(pOut));
    pObject->Release();
    m_pCamera->SetFrustum(XCameraFrustum{-kWidth / 2.0f, kWidth / 2.0f, -kHeight / 2.0f, kHeight / 2.0f, 10.0f,
                                         1000.0f, true});
    m_pCamera->SetPosition(XVector3f{0.0f, 0.0f, 600.0f});
    m_pCamera->SetLookAt(XVector3f{0.0f, 0.0f, 0.0f});
    m_pCamera->SetUpVector(XVector3f{0.0f, 1.0f, 0.0f});
    ASSERT_EQ(m_pRm->SetLayerCamera(kLayer, m_pCamera.Get()), 0);
  }
  void TearDown() override {
    if (!m_pEgl) return;
    // Without a resource manager nothing pools the instance: it goes here.
    if (m_pText && m_pText->Release() == 0) delete m_pText;
    m_pFont.reset();
    if (m_uFramebuffer) WS_ShaderProgram::ReleaseTarget(m_uTarget, m_uFramebuffer);
    m_pCamera = nullptr;
    m_pRm->Shutdown();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
    m_pRm = nullptr;
    XDisplayManager::GetInstance()->Destroy(m_uGame);
    test_support::ReleaseEglTestContext(m_pEgl);
  }

  // The frame's pixels (RGBA, bottom row first).
  std::vector<uint8_t> DrawFrame() {
    XGLWindows* gl = XGLWindows::GetInstance();
    if (!m_uFramebuffer) {
      EXPECT_TRUE(
          WS_ShaderProgram::CreateTarget(kWidth, kHeight, XGL_RGBA8, XGL_RGBA, m_uTarget, m_uFramebuffer));
    }
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->Viewport(0, 0, kWidth, kHeight);
    m_pRm->Render(1.0f / 60.0f, -1, -1);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->ReadPixels(0, 0, kWidth, kHeight, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  // A text instance of the font in the GUI's layer, an em of kEm.
  XTextInstance* ShowText(const char* pszText) {
    m_pFont = Gui::FontDescriptor::FromBytes("Arial", m_Face);
    if (!m_pFont) return nullptr;
    XTextDescriptor* pDesc = m_pFont->GetTextDescriptor();
    if (!pDesc) return nullptr;
    m_pText = new XTextInstance;
    m_pText->AddRef();
    if (m_pText->Initialise(pDesc, nullptr, false) < 0) return nullptr;
    XMatrix43f matrix;
    matrix.m11 = kEm;
    matrix.m22 = kEm;
    m_pText->SetMatrix(matrix);
    m_pText->SetColour(XColor4ub{255, 255, 255, 255});
    if (m_pText->SetText(pszText, true) < 0) return nullptr;
    SceneLayer* pLayer = m_pRm->GetSceneScript()->FindLayer(kLayer);
    if (!pLayer || !pLayer->GetGroup()) return nullptr;
    XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(m_pText->GetRootNode())));
    return m_pText;
  }

  std::vector<uint8_t> m_Face;
  std::unique_ptr<sys::GlEglContext> m_pEgl;
  uint32_t m_uGame = 0;
  QebPtr<XOpenGLRenderManager> m_pRm;
  QebPtr<IXCamera> m_pCamera;
  std::unique_ptr<Gui::FontDescriptor> m_pFont;
  XTextInstance* m_pText = nullptr;
  uint32_t m_uTarget = 0;
  uint32_t m_uFramebuffer = 0;
};

// How a drawn glyph agrees with FreeType's own picture of it at an em of
// kEm, its pen at frame column fPen and its baseline at frame row
// fBaseline, within its advance fAdvance: pixels solid all around in
// FreeType's picture that are not white in the frame, and pixels far from
// any ink that are not the background. (The picture drawn is half as fine
// and filtered: "far" is 4 pixels.)
struct GlyphCheck {
  uint32_t uInk = 0, uClear = 0, uInkWrong = 0, uClearWrong = 0;
};

GlyphCheck CompareGlyph(FT_Face Face, uint32_t uCode, float fPen, float fAdvance, float fBaseline,
                        const std::vector<uint8_t>& frame, const uint8_t (&aBackground)[3]) {
  GlyphCheck check;
  if (FT_Load_Char(Face, uCode, FT_LOAD_RENDER) != 0) return check;
  const FT_Bitmap& bitmap = Face->glyph->bitmap;
  const float fLeft = fPen + static_cast<float>(Face->glyph->bitmap_left);
  const float fTop = fBaseline + static_cast<float>(Face->glyph->bitmap_top);
  auto coverage = [&](int32_t c, int32_t r) -> int32_t {
    if (c < 0 || r < 0 || c >= static_cast<int32_t>(bitmap.width) || r >= static_cast<int32_t>(bitmap.rows)) return 0;
    return bitmap.buffer[static_cast<ptrdiff_t>(r) * bitmap.pitch + c];
  };
  auto around = [&](int32_t c, int32_t r, int32_t iReach, bool bMax) {
    int32_t v = bMax ? 0 : 255;
    for (int32_t dr = -iReach; dr <= iReach; ++dr)
      for (int32_t dc = -iReach; dc <= iReach; ++dc)
        v = bMax ? std::max(v, coverage(c + dc, r + dr)) : std::min(v, coverage(c + dc, r + dr));
    return v;
  };
  for (int32_t r = -8; r < static_cast<int32_t>(bitmap.rows) + 8; ++r) {
    for (int32_t c = -8; c < static_cast<int32_t>(bitmap.width) + 8; ++c) {
      const auto x = static_cast<int32_t>(std::floor(fLeft + static_cast<float>(c)));
      const auto y = static_cast<int32_t>(std::floor(fTop - static_cast<float>(r) - 1.0f));
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      if (static_cast<float>(x) < fPen || static_cast<float>(x) + 1.0f > fPen + fAdvance) continue;
      const uint8_t* p = &frame[(static_cast<size_t>(y) * kWidth + x) * 4];
      if (around(c, r, 2, false) == 255) {
        ++check.uInk;
        if (p[0] < 230 || p[1] < 230 || p[2] < 230) ++check.uInkWrong;
      } else if (around(c, r, 4, true) == 0) {
        ++check.uClear;
        if (std::abs(p[0] - aBackground[0]) > 8 || std::abs(p[1] - aBackground[1]) > 8 ||
            std::abs(p[2] - aBackground[2]) > 8)
          ++check.uClearWrong;
      }
    }
  }
  return check;
}

// "H" and "Ő" (a letter of the font's second page) centred on the origin,
// their baseline half way between the face's ascender and descender below
// it: wherever FreeType's own picture of a letter at an em of 64 is solid
// the frame is white, and wherever it is empty far from any ink the frame
// keeps the background (the stems, the bar and the accents are there, the
// counters are not). A new text replaces the old one's letters.
TEST_F(GuiTextDrawTest, LettersAreDrawnWhereTheTextItemStands) {
  const std::vector<uint8_t> empty = DrawFrame();
  const uint8_t* pCentre = &empty[(static_cast<size_t>(kHeight / 2) * kWidth + kWidth / 2) * 4];
  const uint8_t aBackground[3] = {pCentre[0], pCentre[1], pCentre[2]};
  ASSERT_FALSE(aBackground[0] == 255 && aBackground[1] == 255 && aBackground[2] == 255);

  XTextInstance* pText = ShowText("H\xC5\x90");
  ASSERT_NE(pText, nullptr);
  XTextDescriptor* pDesc = m_pFont->GetTextDescriptor();
  ASSERT_EQ(pDesc->LookupGlyph('H') >> 8, 0);
  ASSERT_EQ(pDesc->LookupGlyph(0x150) >> 8, 1);
  std::vector<uint8_t> frame = DrawFrame();

  FT_Library Library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&Library), 0);
  FT_Face Face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(Library, m_Face.data(), static_cast<FT_Long>(m_Face.size()), 0, &Face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(Face, 0, static_cast<FT_UInt>(kEm)), 0);
  const float fUnits = static_cast<float>(Face->units_per_EM);
  const float fBaseline =
      kHeight / 2.0f -
      (static_cast<float>(Face->ascender) + static_cast<float>(Face->descender)) / fUnits / 2.0f * kEm;
  const float fH = m_pFont->GetAdvance('H') * kEm;
  const float fO = m_pFont->GetAdvance(0x150) * kEm;
  const float fPen = kWidth / 2.0f - (fH + fO) / 2.0f;
  for (const auto& [uCode, fAt] : {std::pair{uint32_t{'H'}, fPen}, std::pair{uint32_t{0x150}, fPen + fH}}) {
    const GlyphCheck check =
        CompareGlyph(Face, uCode, fAt, m_pFont->GetAdvance(uCode) * kEm, fBaseline, frame, aBackground);
    EXPECT_GT(check.uInk, 30u) << uCode;
    EXPECT_GT(check.uClear, 200u) << uCode;
    EXPECT_EQ(check.uInkWrong, 0u) << uCode << ": of " << check.uInk << " solid pixels";
    EXPECT_EQ(check.uClearWrong, 0u) << uCode << ": of " << check.uClear << " clear pixels";
  }
  // Nothing but the letters: the frame's corner keeps the background.
  EXPECT_EQ(frame[0], empty[0]);
  EXPECT_EQ(frame[1], empty[1]);
  EXPECT_EQ(frame[2], empty[2]);

  // "Ő" alone, centred: it moves half an "H" to the left, and where the
  // left half of the "H" stood is background again.
  ASSERT_GE(pText->SetText("\xC5\x90", true), 0);
  frame = DrawFrame();
  const GlyphCheck alone =
      CompareGlyph(Face, 0x150, kWidth / 2.0f - fO / 2.0f, fO, fBaseline, frame, aBackground);
  EXPECT_GT(alone.uInk, 30u);
  EXPECT_EQ(alone.uInkWrong, 0u);
  EXPECT_EQ(alone.uClearWrong, 0u);
  uint32_t uLeft = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (auto x = static_cast<int32_t>(std::ceil(fPen)); static_cast<float>(x) + 2.0f < fPen + fH / 2.0f; ++x) {
      const uint8_t* p = &frame[(static_cast<size_t>(y) * kWidth + x) * 4];
      if (std::abs(p[0] - aBackground[0]) > 8 || std::abs(p[2] - aBackground[2]) > 8) ++uLeft;
    }
  EXPECT_EQ(uLeft, 0u) << "pixels of the old text left";
  FT_Done_Face(Face);
  FT_Done_FreeType(Library);
}

}  // namespace guitextdraw
