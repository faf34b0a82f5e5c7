#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "common/eventsystem/XID_TypeIDSystem.h"
#include "game/app/GuiTextLib.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "game/app/LoadingHooks.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebScratchBuffer.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTgaLoader.h"
#include "shell/QtShell_UI.h"

namespace {

TEST(QtShellUITest, TextsAreCopiedIntoOneBufferAndCutAt3071Characters) {
  EXPECT_EQ(QtShell_UI::GetUIText(nullptr), nullptr);
  EXPECT_EQ(QtShell_UI::GetUIText(""), nullptr);
  GuiTestTexts::Set("UI_Short", "Hello");
  const std::string strLong(5000, 'x');
  GuiTestTexts::Set("UI_Long", strLong.c_str());
  const std::string strEdge(3072, 'y');
  GuiTestTexts::Set("UI_Edge", strEdge.c_str());

  const char* pszShort = QtShell_UI::GetUIText("UI_Short");
  ASSERT_NE(pszShort, nullptr);
  EXPECT_STREQ(pszShort, "Hello");
  {
    QebAssertCapture asserts;
    const char* pszLong = QtShell_UI::GetUIText("UI_Long");
    ASSERT_NE(pszLong, nullptr);
    EXPECT_EQ(std::strlen(pszLong), 3071u);
    EXPECT_EQ(pszLong, pszShort);  // one buffer, overwritten by the next call
    EXPECT_TRUE(asserts.HasExpression("CHECK IF THE STRING IS TOO LONG"));
  }
  {
    QebAssertCapture asserts;
    EXPECT_EQ(std::strlen(QtShell_UI::GetUIText("UI_Edge")), 3072u);  // still fits
    EXPECT_EQ(asserts.Count(), 0u);
  }
  GuiTestTexts::Clear();
}

TEST(QtShellUITest, TheSceneLoadHookSwitchesTheLoadingHooks) {
  LoadingHooks::GetInstance()->SetMode(0);
  EXPECT_EQ(QtShell_UI::SetSceneLoadFlag(1), 0);
  EXPECT_EQ(LoadingHooks::GetInstance()->GetMode(), 1);
  EXPECT_EQ(QtShell_UI::SetSceneLoadFlag(0), 1);
  LoadingHooks::DestroyInstance();
}

TEST(QtShellUITest, FourteenPassesAndSeventeenFontsWithArialTwentyFirst) {
  const char* const* ppPasses = QtShell_UI::GetUIPasses();
  std::set<std::string> names;
  for (uint32_t i = 0; i < QtShell_UI::kNumUIPasses; ++i) names.insert(ppPasses[i]);
  EXPECT_EQ(names.size(), 14u);
  EXPECT_STREQ(ppPasses[0], "UIPass:PPL_NEWGUI_1");
  EXPECT_STREQ(ppPasses[1], "UIPass:PPL_NEWGUI_1_OVERLAY");
  EXPECT_STREQ(ppPasses[13], "UIPass:PPL_NEWGUI_7_OVERLAY");

  const QtShell_UI::FontRow* pFonts = QtShell_UI::GetFonts();
  EXPECT_STREQ(pFonts[0].pszFace, "Arial");
  EXPECT_EQ(pFonts[0].iSize, 20);
  EXPECT_EQ(pFonts[0].iId, 1000);
  EXPECT_EQ(pFonts[16].iId, 1034);
  std::set<int32_t> ids;
  for (uint32_t i = 0; i < QtShell_UI::kNumFonts; ++i) ids.insert(pFonts[i].iId);
  EXPECT_EQ(ids.size(), 17u);
}

}  // namespace

#include <lodepng.h>

#include <vector>

#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_Texture.h"
#include "qeb/xs/XImage.h"

namespace {

std::vector<uint8_t> DdsFile(const char* pszFourCc, uint32_t uWidth, uint32_t uHeight, uint32_t uMips,
                             uint32_t uDataBytes) {
  std::vector<uint8_t> file(128 + uDataBytes, 0);
  std::memcpy(file.data(), "DDS ", 4);
  auto Put = [&](size_t uAt, uint32_t uValue) {
    for (int i = 0; i < 4; ++i) file[uAt + i] = static_cast<uint8_t>(uValue >> (8 * i));
  };
  Put(4, 124);
  Put(12, uHeight);
  Put(16, uWidth);
  Put(28, uMips);
  std::memcpy(file.data() + 84, pszFourCc, 4);
  for (uint32_t i = 0; i < uDataBytes; ++i) file[128 + i] = static_cast<uint8_t>(i);
  return file;
}

TEST(QtShellImageLoaderTest, PngKeepsThreeChannelsAsRgbAndEverythingElseBecomesRgba) {
  const std::vector<unsigned char> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255,
                                          9,   9, 9, 1, 2,   3, 4, 5, 6};  // 3 x 2
  std::vector<unsigned char> png;
  lodepng::State state;  // stored as RGB, not as the palette the encoder would choose
  state.info_raw.colortype = LCT_RGB;
  state.info_png.color.colortype = LCT_RGB;
  state.encoder.auto_convert = 0;
  ASSERT_EQ(lodepng::encode(png, rgb, 3, 2, state), 0u);
  auto pImage =
      QtShell_UI::DecodeImage(png.data(), static_cast<uint32_t>(png.size()), "Textures/Sky.PNG", 0, nullptr);
  ASSERT_NE(pImage, nullptr);  // the name's case does not matter
  EXPECT_EQ(pImage->m_Format, XImage::kImageFormat_R8G8B8);
  EXPECT_EQ(pImage->m_Width, 3u);
  EXPECT_EQ(pImage->m_Height, 2u);
  EXPECT_EQ(std::vector<uint8_t>(pImage->GetData(), pImage->GetData() + pImage->GetDataSize()),
            std::vector<uint8_t>(rgb.begin(), rgb.end()));
  EXPECT_STREQ(pImage->m_Name.c_str(), "Textures/Sky.PNG");

  const std::vector<unsigned char> grey = {0, 128, 255, 64};  // 2 x 2 grey
  png.clear();                                                // the encoder appends
  ASSERT_EQ(lodepng::encode(png, grey, 2, 2, LCT_GREY, 8), 0u);
  pImage = QtShell_UI::DecodeImage(png.data(), static_cast<uint32_t>(png.size()), "g.png", 0, nullptr);
  ASSERT_NE(pImage, nullptr);
  EXPECT_EQ(pImage->m_Format, XImage::kImageFormat_A8R8G8B8);
  ASSERT_EQ(pImage->GetDataSize(), 16u);
  EXPECT_EQ(pImage->GetData()[4], 128u);
  EXPECT_EQ(pImage->GetData()[7], 255u);

  std::string strError;
  png.resize(png.size() / 2);  // truncated
  EXPECT_EQ(QtShell_UI::DecodeImage(png.data(), static_cast<uint32_t>(png.size()), "g.png", 0, &strError),
            nullptr);
  EXPECT_EQ(strError, "Cannot Decode Buffer for PNG Texture");
}

TEST(QtShellImageLoaderTest, DdsSizesMustMatchTheHeaderExactly) {
  struct Case {
    const char* pszFourCc;
    uint32_t uWidth, uHeight, uMips, uDataBytes;
    bool bAccepted;
    int32_t iFormat;
    const char* pszWhy;
  } const kCases[] = {
      {"DXT1", 4, 4, 1, 8, true, XImage::kImageFormat_DXT1, "one block"},
      {"DXT1", 4, 4, 0, 8, true, XImage::kImageFormat_DXT1, "a count of 0 is one level"},
      {"DXT5", 8, 8, 4, 64 + 16 + 16 + 16, true, XImage::kImageFormat_DXT5, "a chain down to 1 x 1"},
      {"DXT3", 5, 3, 1, 32, true, XImage::kImageFormat_DXT3, "partial blocks round up"},
      {"DXT1", 4, 4, 1, 9, false, 0, "one byte too many"},
      {"DXT1", 4, 4, 1, 7, false, 0, "one byte short"},
      {"DXT2", 4, 4, 1, 16, false, 0, "not a known compression"},
      {"DXT1", 0, 4, 1, 0, false, 0, "no width"},
      {"DXT1", 4, 4, 99, 8, false, 0, "an impossible level count"},
      {"DXT1", 70000, 4, 1, 8, false, 0, "too wide"},
  };
  for (const Case& c : kCases) {
    const std::vector<uint8_t> file = DdsFile(c.pszFourCc, c.uWidth, c.uHeight, c.uMips, c.uDataBytes);
    std::string strError;
    auto pImage =
        QtShell_UI::DecodeImage(file.data(), static_cast<uint32_t>(file.size()), "t.dds", 0, &strError);
    EXPECT_EQ(pImage != nullptr, c.bAccepted) << c.pszWhy << ": " << strError;
    if (!pImage) continue;
    EXPECT_EQ(pImage->m_Format, c.iFormat) << c.pszWhy;
    EXPECT_EQ(pImage->GetDataSize(), c.uDataBytes) << c.pszWhy;
    EXPECT_EQ(pImage->GetData()[pImage->GetDataSize() - 1], static_cast<uint8_t>(c.uDataBytes - 1)) << c.pszWhy;
  }
  const std::vector<uint8_t> header(100, 0);
  EXPECT_EQ(QtShell_UI::DecodeImage(header.data(), 100, "short.dds", 0, nullptr), nullptr);
}

TEST(QtShellImageLoaderTest, TheArchiveFormatNumberComesBeforeTheName) {
  const std::vector<uint8_t> dds = DdsFile("DXT1", 4, 4, 1, 8);
  const uint32_t uSize = static_cast<uint32_t>(dds.size());
  EXPECT_NE(QtShell_UI::DecodeImage(dds.data(), uSize, "picture.png", 1, nullptr), nullptr);  // 1: DDS
  for (int32_t iFormat : {2, 3, 4, 5})
    EXPECT_EQ(QtShell_UI::DecodeImage(dds.data(), uSize, "a.dds", iFormat, nullptr), nullptr);
  EXPECT_EQ(QtShell_UI::DecodeImage(dds.data(), uSize, "a.bmp", 0, nullptr), nullptr);
  EXPECT_EQ(QtShell_UI::DecodeImage(dds.data(), uSize, "", 0, nullptr), nullptr);
}

// The engine's TGA loader is made by class id: while a test needs it, its
// class is known to the root object manager.
class ScopedTgaLoaderClass {
 public:
  ScopedTgaLoaderClass() {
    if (!Qebmo::GetInstance()->FindClass(CLSID_XTgaLoader)) {
      m_bAdded = SUCCEEDED(Qebmo::GetInstance()->RegisterClass(&XTgaLoader::c_class));
    }
  }
  ~ScopedTgaLoaderClass() {
    if (m_bAdded) Qebmo::GetInstance()->UnregisterClass(&XTgaLoader::c_class);
  }
  ScopedTgaLoaderClass(const ScopedTgaLoaderClass&) = delete;
  ScopedTgaLoaderClass& operator=(const ScopedTgaLoaderClass&) = delete;

 private:
  bool m_bAdded = false;
};

// A bottom-origin 24-bit TGA of 1 x 2 pixels: blue at the bottom, red on
// top, and a 26-byte old-style footer.
const std::vector<uint8_t> kTga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, 0, 255, 0, 0, /* top: */ 0,
                                   0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0};

TEST(QtShellImageLoaderTest, TgaGoesThroughTheEngineLoaderWhateverTheCase) {
  const std::vector<uint8_t> dds = DdsFile("DXT1", 4, 4, 1, 8);
  std::string strError;
  if (!Qebmo::GetInstance()->FindClass(CLSID_XTgaLoader)) {
    EXPECT_EQ(QtShell_UI::DecodeImage(kTga.data(), static_cast<uint32_t>(kTga.size()), "a.tga", 0, &strError),
              nullptr);
    EXPECT_EQ(strError, "Cannot Create QEB TGA Loader");
  }
  ScopedTgaLoaderClass tgaClass;
  XImageRef pImage =
      QtShell_UI::DecodeImage(kTga.data(), static_cast<uint32_t>(kTga.size()), "Menus/Back.TGA", 0, nullptr);
  ASSERT_NE(pImage, nullptr);
  EXPECT_STREQ(pImage->m_Name.c_str(), "Menus/Back.TGA");
  EXPECT_EQ(pImage->m_Format, XImage::kImageFormat_R8G8B8);
  EXPECT_EQ(pImage->m_Width, 1);
  EXPECT_EQ(pImage->m_Height, 2);
  // Bottom row first, as the file stores it; red and blue swapped into R, G, B.
  EXPECT_EQ(std::vector<uint8_t>(pImage->GetData(), pImage->GetData() + pImage->GetDataSize()),
            (std::vector<uint8_t>{0, 0, 255, 255, 0, 0}));
  EXPECT_EQ(pImage->m_Flags, 2u);
  EXPECT_EQ(QtShell_UI::ImageFormatBits(pImage->m_Format), 24);

  strError.clear();
  EXPECT_EQ(QtShell_UI::DecodeImage(dds.data(), static_cast<uint32_t>(dds.size()), "a.TGA", 0, &strError),
            nullptr);
  EXPECT_EQ(strError, "Cannot Load TGA File");
  // The archive's DDS number still comes before the name.
  EXPECT_NE(QtShell_UI::DecodeImage(dds.data(), static_cast<uint32_t>(dds.size()), "a.tga", 1, nullptr),
            nullptr);
}

TEST(QtShellUITest, TheFirstStepLendsTheFileBufferAndMakesTheTypeSystem) {
  void* pPrevious = g_pScratchBuffer;
  g_pScratchBuffer = nullptr;
  EXPECT_TRUE(QtShell_UI::PrepareEngineServices());
  ASSERT_NE(QtShell_UI::GetFileBuffer(), nullptr);
  EXPECT_EQ(g_pScratchBuffer, QtShell_UI::GetFileBuffer());
  // The whole buffer is there, to its last byte.
  QtShell_UI::GetFileBuffer()[QtShell_UI::kScratchBufferSize - 1] = 0x5A;
  EXPECT_EQ(QtShell_UI::GetFileBuffer()[QtShell_UI::kScratchBufferSize - 1], 0x5A);
  ASSERT_NE(XID_TypeIDSystem::GetInstance(), nullptr);
  EXPECT_EQ(XID_Types.Get(XID_TypeEntry::RMUI_TYPE_TEXTURE), 9003);
  // A buffer the engine has already is kept.
  int iOther = 0;
  g_pScratchBuffer = &iOther;
  EXPECT_TRUE(QtShell_UI::PrepareEngineServices());
  EXPECT_EQ(g_pScratchBuffer, &iOther);
  g_pScratchBuffer = pPrevious;
}

TEST(QtShellImageLoaderTest, BitsPerPixelFollowTheFormatTable) {
  struct Case {
    int32_t iFormat, iBits;
  } const kCases[] = {{0, 24},  {1, 32},  {2, 32}, {5, 16},  {7, 8},   {9, 4},  {11, 8},
                      {12, 32}, {19, 16}, {25, 4}, {33, 24}, {36, 32}, {39, 8}, {40, 16}};
  for (const Case& c : kCases) EXPECT_EQ(QtShell_UI::ImageFormatBits(c.iFormat), c.iBits) << c.iFormat;
  for (int32_t iFormat : {22, 26, 32, 35, 38, 41, -1}) {
    QebAssertCapture asserts;
    EXPECT_EQ(QtShell_UI::ImageFormatBits(iFormat), 24) << iFormat;
    EXPECT_TRUE(asserts.HasExpression("Unknown ImageFormat!")) << iFormat;
  }
}

TEST(QtShellImageLoaderTest, PreloadedTexturesAreCheckedAndTheirPixelsHandedOver) {
  struct Case {
    uint32_t uEdge, uChannels;
    size_t uBytes;
    bool bAccepted;
  } const kCases[] = {
      {2, 3, 12, true},     {2, 4, 16, true}, {2, 2, 8, false},  {2, 1, 4, false}, {2, 5, 20, false},
      {8193, 4, 16, false}, {0, 4, 0, false}, {2, 4, 15, false},  // fewer bytes than the square needs
  };
  for (const Case& c : kCases) {
    cRM_Texture texture;
    texture.SetFileName("generated");
    texture.SetPreloaded(std::vector<uint8_t>(c.uBytes, 7), c.uEdge, c.uChannels);
    EXPECT_EQ(QtShell_UI::PrepareUITexture(&texture) != nullptr, c.bAccepted)
        << c.uEdge << "x" << c.uChannels;
    if (c.bAccepted) {
      EXPECT_TRUE(texture.GetPreloaded().empty());  // handed over
      EXPECT_EQ(texture.GetWidth(), static_cast<int32_t>(c.uEdge));
      EXPECT_EQ(texture.GetTextureName(), 0u);  // no OpenGL context in this test
    }
  }
  EXPECT_EQ(QtShell_UI::PrepareUITexture(nullptr), nullptr);
  cRM_Scene other;
  EXPECT_EQ(QtShell_UI::PrepareUITexture(&other), nullptr);
  EXPECT_EQ(QtShell_UI::DestroyUITexture(&other), nullptr);
  cRM_Texture texture;
  texture.SetFileName("t.png");
  texture.SetTextureName(5);
  EXPECT_EQ(QtShell_UI::DestroyUITexture(&texture), &texture);
  EXPECT_EQ(texture.GetTextureName(), 0u);
  // Without a GL context there is nothing to delete; a name is still
  // answered true, and so is the zero name.
  EXPECT_TRUE(QtShell_UI::ReleaseUITexture(7));
  EXPECT_TRUE(QtShell_UI::ReleaseUITexture(0));
}

}  // namespace

#include "common/ui/cVUZ_Paths.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xwad/XWadSystem.h"
#include "qeb/xwad/XWadTexAtlas.h"

#include <string>
#include <vector>

namespace {

// A WAD system that records the archives tried and mounts them as it does.
class QtShellUIRecordingArchives : public XWadSystem {
 public:
  HRESULT Mount(const char* pszPath, int32_t iKey, const char* pszName) override {
    m_Tried.emplace_back(pszPath);
    return XWadSystem::Mount(pszPath, iKey, pszName);
  }
  std::vector<std::string> m_Tried;
};

TEST(QtShellUIArchivesTest, WithoutArchiveNumberZeroNothingMoreIsTriedAndTheRootStays) {
  QebPtr<QtShellUIRecordingArchives> pWad = new QtShellUIRecordingArchives;
  cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
  ASSERT_TRUE(pPaths->Initialise("./WorldSystemPaths.txt"));
  EXPECT_EQ(QtShell_UI::MountUIArchives(*pWad, pPaths), 0u);
  ASSERT_EQ(pWad->m_Tried.size(), 1u);  // number 0 fails: number 1 is not tried
  EXPECT_EQ(pWad->m_Tried[0], "wadsystem:uidata_0.wad");
  EXPECT_STREQ(pPaths->GetRoot(), "root:/UIData/");
  EXPECT_TRUE(pWad->IsNearestFilter());
  EXPECT_EQ(pWad->GetAtlasMode(), 1u);
  ASSERT_NE(pWad->GetUploadCallback(), nullptr);
  // An upload without a stream gives nothing.
  IXWadTexture* pTexture = reinterpret_cast<IXWadTexture*>(&pTexture);
  uint32_t uHandle = 5;
  pWad->GetUploadCallback()(&pTexture, nullptr, &uHandle, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(pTexture, nullptr);
  EXPECT_EQ(uHandle, 0u);
  pWad->Shutdown();
}

}  // namespace

#include <vector>


namespace {

// A WAD system whose archives uidata_0.wad to uidata_3.wad open.
class QtShellUIFourArchives : public XWadSystem {
 public:
  HRESULT Mount(const char* pszPath, int32_t, const char*) override {
    m_Tried.emplace_back(pszPath);
    return m_Tried.size() <= 4 ? 0 : static_cast<HRESULT>(0x80004005);
  }
  std::vector<std::string> m_Tried;
};

TEST(QtShellUIArchivesTest, FourArchivesMountAndNumberFourIsTheLastTried) {
  QebPtr<QtShellUIFourArchives> pWad = new QtShellUIFourArchives;
  cVUZ_Paths* pPaths = cVUZ_Paths::GetInstance();
  ASSERT_TRUE(pPaths->Initialise("./WorldSystemPaths.txt"));
  EXPECT_EQ(QtShell_UI::MountUIArchives(*pWad, pPaths), 4u);
  ASSERT_EQ(pWad->m_Tried.size(), 5u);
  EXPECT_EQ(pWad->m_Tried[0], "wadsystem:uidata_0.wad");
  EXPECT_EQ(pWad->m_Tried[4], "wadsystem:uidata_4.wad");
  EXPECT_STREQ(pPaths->GetRoot(), "uidata:");
  // (The aliases go to the program's multi-storage; this process's default
  // storage is a plain folder that takes none.)
  pPaths->SetRoot("root:/UIData/");
  pWad->Shutdown();

  // Without archive number 0 the root stays.
  QebPtr<XWadSystem> pNone = new XWadSystem;
  EXPECT_EQ(QtShell_UI::MountUIArchives(*pNone, pPaths), 0u);
  EXPECT_STREQ(pPaths->GetRoot(), "root:/UIData/");
  pNone->Shutdown();
}

}  // namespace

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "tests/shell/ShellProgramRun.h"

namespace {

// The boot scene of the data copy holds a button of focus order 999 whose
// "ON FOCUS" timeline leaves the scene through link 0, to a second scene.
// The button of focus order 999 under the parent item (0: the scene).
void AddFocusExitButton(cVI2_2DScene& scene, uint32_t uParent) {
  cVI2_2DP* pButton = scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, 2).ToU32(), uParent);
  pButton->SetName("FocusFirst");
  pButton->SetRect(0.0f, 0.0f, 200.0f, 50.0f);
  pButton->WriteFlag(cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagClickable, true);
  pButton->SetFocusOrder(999);
  cVI2_2DEvent* pOnFocus = pButton->GetOrCreateEventSystem()->GetOrCreateEvent(7);
  pOnFocus->CreateCommand(VI2UI_TYPE_ANI_EXIT)->SetWindow(0.0f, 1.0f);
}
// Writes the scene as the data copy's boot scene, and empties it.
void SaveBootScene(cVI2_2DScene& scene, const std::filesystem::path& root) {
  Json::Value document(Json::objectValue);
  scene.SaveJSON(document["scene"]);
  document["system"]["version"] = 1.0;
  scene.Clear();
  std::ofstream(root / "UIData" / "menus" / "Boot.scn") << document.toStyledString();
}
void WriteFocusExitBoot(const std::filesystem::path& root) {
  cVI2_2DScene scene;
  scene.Initialise(0);
  AddFocusExitButton(scene, 0);
  SaveBootScene(scene, root);
  std::ofstream(root / "UIData" / "menus" / "Second.scn")
      << R"({"scene": {"loopMax": 0, "list": {}}, "system": {"version": 1.0}})";
}

// Start -> Boot -(link 0)-> Second.
const char* const kFocusExitFlow = R"({"system": {"version": 1.0, "loopMax": 3}, "list": {
      "0": {"m_id": 655556609, "m_Name": "Start", "linkLoopMax": 1, "links": {"0": {"m_id": 655622145,
            "m_LinkName": "Boot", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655425538}}}},
      "1": {"m_id": 655425538, "m_Name": "Boot", "m_MenuFilename": "Boot.scn", "m_MusicName": "None",
            "linkLoopMax": 1, "links": {"0": {"m_id": 655622146, "m_LinkName": "Next", "m_LinkIndex": 0,
            "m_Plug": {"m_ConnectedToID": 655425539}}}},
      "2": {"m_id": 655425539, "m_Name": "Second", "m_MenuFilename": "Second.scn", "m_MusicName": "None"}}})";

// The flow runs in the program's logical steps, one UI update each: the
// runs below last kUiRunTicks of them (two seconds of the program's time,
// some seven times the steps the boot scene's focus exit takes), however
// slow or quick the machine, and end sooner once the flow has reached its
// last scene, "Second", which nothing follows. The scaled time limit of
// RunProgramOnDataCopy stays, the ceiling of a run that hangs.
constexpr uint32_t kUiRunTicks = 120;
bool AtTheLastScene() {
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  return pTop != nullptr && std::strcmp(pTop->GetName(), "Second") == 0;
}
// RunProgramOnDataCopy for the runs above, in a death test's child.
int RunUiProgram(const char* pszScratch, const char* pszFlow, std::string& strLog,
                 const std::function<void(const std::filesystem::path&)>& prepare = {}) {
  shelltest::InstallExitAfterTicks(kUiRunTicks, &AtTheLastScene);
  const int iExit = shelltest::RunProgramOnDataCopy(pszScratch, "2", pszFlow, strLog, prepare);
  shelltest::InstallExitAfterTicks(0);
  return iExit;
}

// Runs the program on the focus-exit boot scene with the given flow, and
// exits with its code.
[[noreturn]] void RunFocusExitFlow(const char* pszScratch, const char* pszFlow) {
  // The flow reports a scene it leaves on the standard output: here it goes
  // where the death test reads.
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::string strLog;
  const int iExit = RunUiProgram(pszScratch, pszFlow, strLog, &WriteFocusExitBoot);
  std::fflush(stdout);
  std::_Exit(iExit);
}

void RunFocusExitAndCheck() { RunFocusExitFlow("shellui_focus", kFocusExitFlow); }

// In the program as `zarns` runs it, the boot scene's first render gives its
// preferred item the focus, whose focus timeline then leaves the scene.
TEST(QtShellUIFocusTest, TheBootScenesPreferredItemTakesTheFocusInTheRunningProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunFocusExitAndCheck(), ::testing::ExitedWithCode(0), "Triggering OnLeave for scene: Boot");
}

}  // namespace

#include <cstdio>
#include <sstream>

#include "common/ui/cVI2_2DMenu.h"

namespace {

// The boot scene holds a menu asked by the game's activator that always
// answers 0 ("UICallback_AlwaysInactive78"), expecting iState; inside it
// the button of focus order 999 whose "ON FOCUS" timeline leaves the scene.
int g_iMenuState = 0;
void WriteActivatorMenuBoot(const std::filesystem::path& root) {
  WriteFocusExitBoot(root);
  cVI2_2DScene scene;
  scene.Initialise(0);
  auto* pMenu =
      static_cast<cVI2_2DMenu*>(scene.CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, 3).ToU32(), 0));
  pMenu->SetName("Gate");
  pMenu->m_ActivatorID = 0x2AFD004Eu;
  pMenu->m_ActivatorState = g_iMenuState != 0;
  pMenu->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  AddFocusExitButton(scene, pMenu->GetID().ToU32());
  SaveBootScene(scene, root);
}

// Runs the focus-exit flow on that boot scene and says whether the boot
// scene was left.
void RunActivatorMenuAndCheck(int iState) {
  g_iMenuState = iState;
  const char* pszFlow = kFocusExitFlow;
  // The flow reports a scene it leaves on the standard output: caught in a
  // file here.
  std::fflush(stdout);
  const std::string strOut = std::filesystem::absolute("shellui_menu_stdout.txt").string();
  if (!std::freopen(strOut.c_str(), "w", stdout)) std::_Exit(3);
  std::string strLog;
  const int iExit = RunUiProgram("shellui_menu", pszFlow, strLog, &WriteActivatorMenuBoot);
  std::fflush(stdout);
  std::ifstream in(strOut);
  std::stringstream text;
  text << in.rdbuf();
  const bool bLeft = text.str().find("Triggering OnLeave for scene: Boot") != std::string::npos;
  // The menu is whole now: nothing in the log may call it a least form.
  const bool bLeastForm = strLog.find("cVI2_2DMenu: least form") != std::string::npos;
  std::fprintf(stderr, "%s %s\n", bLeft ? "LEFT" : "STAYED", bLeastForm ? "LEAST-FORM" : "WHOLE");
  std::fflush(stderr);
  std::_Exit(iExit);
}

// In the program as `zarns` runs it, the scene asks its menus' activators:
// a menu whose activator's answer matches stays on and its button leaves
// the scene when focused; with an answer that does not match the menu goes
// off at the scene's first update, before anything in it can take the
// focus.
TEST(QtShellUIMenuTest, AMenusActivatorDecidesWhetherItsButtonCanLeaveTheScene) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunActivatorMenuAndCheck(0), ::testing::ExitedWithCode(0), "LEFT WHOLE");
  EXPECT_EXIT(RunActivatorMenuAndCheck(1), ::testing::ExitedWithCode(0), "STAYED WHOLE");
}

}  // namespace

#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/LoadingHooks.h"
#include "qeb/xbase/XTThread.h"

namespace {

// Runs the program and says whether the engine's busy callback was left
// installed, and whether it was the loading hooks' (going away with them).
void RunAndReportBusyCallback() {
  QebSetBusyCallback(nullptr);
  std::string strLog;
  const int iExit = RunUiProgram("shellui_busy", nullptr, strLog);
  const bool bInstalled = QebGetBusyCallback() != nullptr;
  LoadingHooks::DestroyInstance();
  const bool bTheHooks = bInstalled && QebGetBusyCallback() == nullptr;
  std::fprintf(stderr, "%s %s\n", bInstalled ? "BUSY-INSTALLED" : "BUSY-MISSING",
               bTheHooks ? "BY-THE-HOOKS" : "NOT-BY-THE-HOOKS");
  std::fflush(stderr);
  std::_Exit(iExit);
}

// In the program as `zarns` runs it, the UI start-up installs the game's
// loading hooks, and with them the busy callback the UI's long loading
// loops call.
TEST(QtShellUIBusyTest, TheUIStartUpInstallsTheLoadingHooksBusyCallback) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunAndReportBusyCallback(), ::testing::ExitedWithCode(0), "BUSY-INSTALLED BY-THE-HOOKS");
}

}  // namespace

namespace {

// Start -> question 34 (the flow becomes interruptible; answer 0) -> Boot,
// which leaves through its focus timeline (link 0) for Second when the run
// lasts long enough.
const char* const kInterruptibleFlow = R"({"system": {"version": 1.0, "loopMax": 4}, "list": {
      "0": {"m_id": 655556609, "m_Name": "Start", "linkLoopMax": 1, "links": {"0": {"m_id": 655622145,
            "m_LinkName": "Settle", "m_LinkIndex": 0, "m_Plug": {"m_ConnectedToID": 655491081}}}},
      "1": {"m_id": 655491081, "m_Name": "Settle", "m_QuestionID": 720961570, "linkLoopMax": 1,
            "links": {"0": {"m_id": 655622147, "m_LinkName": "Boot", "m_LinkIndex": 0,
            "m_Plug": {"m_ConnectedToID": 655425538}}}},
      "2": {"m_id": 655425538, "m_Name": "Boot", "m_MenuFilename": "Boot.scn", "m_MusicName": "None",
            "linkLoopMax": 1, "links": {"0": {"m_id": 655622146, "m_LinkName": "Next", "m_LinkIndex": 0,
            "m_Plug": {"m_ConnectedToID": 655425539}}}},
      "3": {"m_id": 655425539, "m_Name": "Second", "m_MenuFilename": "Second.scn", "m_MusicName": "None"}}})";

void RunInterruptibleFlow() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  std::string strLog;
  const int iExit = RunUiProgram("shellui_interruptible", kInterruptibleFlow, strLog, &WriteFocusExitBoot);
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", gRFlowSystem.m_bInterruptible ? "FLOW-INTERRUPTIBLE" : "FLOW-NOT-INTERRUPTIBLE");
  std::fflush(stderr);
  std::_Exit(iExit);
}

// In the program as `zarns` runs it, the game serves the question that
// makes the flow interruptible (a stub would be answered, through the
// question's link 0, but leave the flag clear).
TEST(QtShellUIInterruptibleTest, TheGameServesTheInterruptibleQuestion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunInterruptibleFlow(), ::testing::ExitedWithCode(0),
              "Flow question 34 \\(Settle\\) answered 0.*FLOW-INTERRUPTIBLE");
}

}  // namespace
