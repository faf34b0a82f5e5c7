#include <gtest/gtest.h>

#include <cstring>

#include "qeb/qebhelp/XCmdLine.h"
#include "shell/QtShell_QEBSupport.h"

TEST(QtShellQEBSupportTest, TheDisplayModeFollowsTheWindowTheSavedStateAndTheCommandLine) {
  // The window's size is 1280 x 720 (remembered from an earlier run, or
  // the screen's at a first start); the screen's is given where a case
  // knows it (0: unknown).
  struct Case {
    const char* pszArgs;
    bool bWindow, bSaved, bSavedFull;
    int32_t iScreenWidth, iScreenHeight;
    int32_t iWidth, iHeight;
    uint8_t bFull;
  } const kCases[] = {
      {"", true, false, false, 0, 0, 1280, 720, 1},  // first start: full screen at the window's size
      {"", true, true, false, 0, 0, 1280, 720, 0},   // a saved windowed state
      {"", true, true, true, 0, 0, 1280, 720, 1},
      {"/W:1024 /H:768 /WIN", true, false, false, 0, 0, 1024, 768, 0},
      {"/FS /WIN", true, true, false, 0, 0, 1280, 720, 1},            // /FS wins over /WIN
      {"", false, false, false, 0, 0, 800, 600, 1},                   // no game window
      {"/W:0 /H:-5 /W:abc", true, false, false, 0, 0, 1280, 720, 1},  // nonsense sizes are ignored
      {"/W:99999999999", true, false, false, 0, 0, 1280, 720, 1},
      // Full screen covers the screen: a window remembered at another size
      // (or /W: and /H:) would give the game's projection another shape
      // than the view's.
      {"", true, false, false, 800, 600, 800, 600, 1},
      {"", true, true, true, 800, 600, 800, 600, 1},
      {"/W:1024 /H:576", true, false, false, 800, 600, 800, 600, 1},
      {"/FS /W:640 /H:360", true, true, false, 800, 600, 800, 600, 1},
      // A window keeps its own size, and no game window the fixed one.
      {"", true, true, false, 800, 600, 1280, 720, 0},
      {"/W:640 /H:360 /WIN", true, false, false, 800, 600, 640, 360, 0},
      {"", false, false, false, 1920, 1080, 800, 600, 1},
  };
  for (const Case& c : kCases) {
    XCmdLine cmd;
    cmd.Parse(c.pszArgs);
    const XDisplaySettings s = QtShell_QEBSupport::ComputeDisplaySettings(cmd, c.bWindow, 1280, 720, c.bSaved,
                                                                         c.bSavedFull, c.iScreenWidth, c.iScreenHeight);
    SCOPED_TRACE(testing::Message() << "\"" << c.pszArgs << "\", screen " << c.iScreenWidth << " x " << c.iScreenHeight);
    EXPECT_EQ(s.iWidth, c.iWidth);
    EXPECT_EQ(s.iHeight, c.iHeight);
    EXPECT_EQ(s.bFullscreen, c.bFull);
    EXPECT_EQ(s.uPixelValueB, 32u);
    EXPECT_EQ(s.uVerticalSync, 1u);
  }
}

TEST(QtShellQEBSupportTest, TheCallbacksAreTheTwentyFiveNamesInTheirOrder) {
  uint32_t uCount = 0;
  const char* const* ppNames = QtShell_QEBSupport::GetCallbackNames(uCount);
  ASSERT_EQ(uCount, 25u);
  EXPECT_STREQ(ppNames[0], "CreateRootNode");
  EXPECT_STREQ(ppNames[13], "NinjaRopeCreate");
  EXPECT_STREQ(ppNames[17], "CreateBloomBlurH");
  EXPECT_STREQ(ppNames[18], "CreateFadeGeometry");
  EXPECT_STREQ(ppNames[19], "CreateAntiAliasGeometry");
  EXPECT_STREQ(ppNames[20], "CustomDrawCreate");
  EXPECT_STREQ(ppNames[21], "CustomDrawInstance");
  EXPECT_STREQ(ppNames[22], "CreateParticleDesc");
  EXPECT_STREQ(ppNames[23], "CreateParticleInst");
  EXPECT_STREQ(ppNames[24], "CreateWSSkyboxMesh");
  for (uint32_t i = 0; i < uCount; ++i)
    for (uint32_t j = i + 1; j < uCount; ++j) EXPECT_STRNE(ppNames[i], ppNames[j]);
}

TEST(QtShellQEBSupportTest, ShutdownWithoutAStartIsHarmlessAndRepeatable) {
  QtShell_QEBSupport support;
  EXPECT_TRUE(support.Shutdown());
  EXPECT_TRUE(support.Shutdown());
  EXPECT_FALSE(support.IsEngineRunning());
  EXPECT_FALSE(support.IsQuitRequested());
}

#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_System.h"

TEST(QtShellQEBSupportTest, WorldTextureHooksHandleOnlyWorldTexturesAndReportWhatTheyCannotMake) {
  // Anything but a world texture is left alone.
  WSRM_Prefab prefab;
  prefab.SetID(XID(RM_TYPE_PREFAB_LAND, 1));
  prefab.SetFilePath("land/rock.lnd");
  EXPECT_EQ(QtShell_QEBSupport::PrepareWorldTexture(nullptr), nullptr);
  EXPECT_EQ(QtShell_QEBSupport::PrepareWorldTexture(&prefab), nullptr);
  EXPECT_FALSE(QtShell_QEBSupport::ReleaseWorldTexture(nullptr));
  EXPECT_FALSE(QtShell_QEBSupport::ReleaseWorldTexture(&prefab));
  EXPECT_EQ(QtShell_QEBSupport::LoadWorldTextureCollision(nullptr), nullptr);

  // A texture whose file does not open gets no texture and no collision data.
  WSRM_Texture texture;
  texture.SetFilePath("nowhere:/land/rock.png");
  EXPECT_EQ(QtShell_QEBSupport::PrepareWorldTexture(&texture), nullptr);
  EXPECT_EQ(texture.GetTextureHandle(), 0u);
  EXPECT_EQ(QtShell_QEBSupport::LoadWorldTextureCollision(&texture), nullptr);
  EXPECT_TRUE(texture.GetCollisionMasks().empty());

  // Releasing: nothing made gives false; an atlas page belongs to the
  // archive system; a texture name needs its GL context to be current.
  EXPECT_FALSE(QtShell_QEBSupport::ReleaseWorldTexture(&texture));
  int iAtlas = 0;
  texture.SetAtlasRef(&iAtlas);
  texture.SetTextureHandle(7);
  EXPECT_FALSE(QtShell_QEBSupport::ReleaseWorldTexture(&texture));
  texture.SetAtlasRef(nullptr);
  EXPECT_FALSE(QtShell_QEBSupport::ReleaseWorldTexture(&texture));  // no current context here
  EXPECT_EQ(texture.GetTextureHandle(), 7u);
}

#include "tests/common/worldsystem/WSRM_ArchiveTestSupport.h"

namespace {
class QtShellWorldAtlasTextureTest : public wsrmtest::ArchiveFixture {};
}  // namespace

// A world texture cut from an archive's atlas draws with the shared atlas
// texture: preparing it adds an atlas user, releasing it lets that user go
// and never deletes the atlas texture itself.
TEST_F(QtShellWorldAtlasTextureTest, AnAtlasTextureSharesTheAtlasAndNeverDeletesIt) {
  Served served(m_pWad.Get(), "shellwad");
  WSRM_Texture texture;
  texture.SetFilePath("shellwad:land/rock.png");
  ASSERT_TRUE(texture.LoadRawData());
  ASSERT_TRUE(texture.IsInAtlas());
  XWadTexAtlas* pAtlas = WSRM_Resource::AtlasOf(texture.GetWadNode());
  ASSERT_NE(pAtlas, nullptr);
  const int32_t iUsers = pAtlas->GetSlot(0).iCount;
  texture.SetTextureHandle(0);
  EXPECT_EQ(QtShell_QEBSupport::PrepareWorldTexture(&texture), &texture);
  EXPECT_EQ(texture.GetTextureHandle(), 77u);
  EXPECT_EQ(pAtlas->GetSlot(0).iCount, iUsers + 1);
  EXPECT_TRUE(QtShell_QEBSupport::ReleaseWorldTexture(&texture));
  EXPECT_EQ(texture.GetTextureHandle(), 0u);
  EXPECT_EQ(pAtlas->GetSlot(0).iCount, iUsers);
  EXPECT_EQ(pAtlas->GetSlot(0).uTexture, 77u);  // still there for its other users
}

#include <lodepng.h>

#include <filesystem>
#include <vector>

TEST(QtShellQEBSupportTest, AWorldPictureGivesItsSizeAndItsCollisionRectangles) {
  // A 200 x 200 picture, opaque in its lower half.
  std::vector<unsigned char> pixels(200 * 200 * 4, 0);
  for (size_t y = 100; y < 200; ++y)
    for (size_t x = 0; x < 200; ++x) pixels[(y * 200 + x) * 4 + 3] = 255;
  const std::filesystem::path file = std::filesystem::absolute("qebsupport_land.png");
  ASSERT_EQ(lodepng::encode(file.string(), pixels, 200, 200), 0u);

  WSRM_Texture texture;
  texture.SetFilePath(file.string().c_str());
  EXPECT_EQ(QtShell_QEBSupport::PrepareWorldTexture(&texture), &texture);
  EXPECT_EQ(texture.GetWidth(), 200u);
  EXPECT_EQ(texture.GetHeight(), 200u);
  EXPECT_EQ(texture.GetTextureHandle(), 0u);  // no OpenGL context in this test

  EXPECT_EQ(QtShell_QEBSupport::LoadWorldTextureCollision(&texture), &texture);
  const auto& rects = texture.GetCollisionMasks();
  ASSERT_FALSE(rects.empty());
  for (const WSRM_CollisionRect& r : rects) {
    EXPECT_LE(r.fTop, -100.0f) << "only the lower half is land";
    EXPECT_GE(r.fBottom, -200.0f);
  }
  std::filesystem::remove(file);
}
