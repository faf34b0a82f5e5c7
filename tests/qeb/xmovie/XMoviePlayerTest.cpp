// The movie player, its manager and the webcam sink, on clips written at
// test time (no OpenGL context: nothing is uploaded, everything else runs).
#include "qeb/xmovie/XMoviePlayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "XMovieTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmovie/XMovieBlackBoxPC.h"
#include "qeb/xmovie/XMovieManager.h"
#include "qeb/xmovie/XWebcamPlayer.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"

namespace {

using movietest::MakeClip;
using movietest::RunUntil;
using movietest::TestInstance;

// The cast is unchecked, so the array handed in has to be one that holds interface pointers.
IXUnknown* const* Items(const QebArray* p) { return static_cast<const QebInterfaceArray*>(p)->GetItems(); }
// Goes from the stored interface back to its container and then casts without a check. The index
// has to be below the element count and T has to fit the object found there, which is why the quad
// test asserts the count before it reads items.
template <class T>
T* ItemAt(const QebArray* p, uint32_t i) {
  return static_cast<T*>(XContainerFromUnknown(Items(p)[i]));
}

// Each test gets a player from the class registry and has to leave none behind. TearDown drops the
// test's own reference first and the registry's second, then reads the static instance pointers:
// either one still set means that something kept a reference, and the next test would start on a
// used object.
class XMoviePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    movietest::StartClassesOnce();
    m_pPlayer.Attach(QebCreateObjectWithInterface<IXMoviePlayer>(CLSID_XMoviePlayer, IID_IXMoviePlayer));
    ASSERT_TRUE(m_pPlayer);
  }
  void TearDown() override {
    m_pPlayer.Release();
    if (Qebmo* p = Qebmo::PeekInstance()) {
      p->ReleaseObject(CLSID_XMoviePlayer);
      p->ReleaseObject(CLSID_XMovieBlackBoxPC);
    }
    EXPECT_EQ(XMoviePlayer::c_pTheInstance, nullptr);
    EXPECT_EQ(XMovieBlackBoxPC::c_pTheInstance, nullptr);
  }
  XMoviePlayer* Player() { return static_cast<XMoviePlayer*>(m_pPlayer.Get()); }
  // Updates until the player answers false; the number of updates it took.
  int PlayOut(std::vector<int>* pWidths = nullptr, int iLimit = 20000) {
    int iUpdates = 0;
    // Three things end this loop: the player answering false, iLimit updates, or RunUntil's own
    // default of ten seconds. The last one leaves the count below iLimit as well, so callers check
    // the player's state afterwards.
    RunUntil([&] {
      ++iUpdates;
      const bool bOn = Player()->Update(1.0f / 60.0f);
      // A width is added only when it differs from the last one kept, so updates showing 64, 16,
      // 16, 32 give 64, 16, 32. Neighbouring clips need different widths to be told apart.
      if (pWidths && Player()->GetImage() &&
          (pWidths->empty() || pWidths->back() != Player()->GetImage()->m_Width))
        pWidths->push_back(Player()->GetImage()->m_Width);
      return !bOn || iUpdates >= iLimit;
    });
    return iUpdates;
  }

  QebPtr<IXMoviePlayer> m_pPlayer;
};

// The capture has to exist before the calls, since it is what the report is looked up in
// afterwards.
TEST_F(XMoviePlayerTest, NothingOpenAnswersFalseAndReports) {
  QebAssertCapture capture;
  EXPECT_FALSE(Player()->Update(0.1f));
  EXPECT_EQ(Player()->GetTexture(), nullptr);
  EXPECT_TRUE(capture.HasExpression("addr"));
  // Stopping with nothing open still answers 0.
  EXPECT_EQ(Player()->Stop(), 0);
}

TEST_F(XMoviePlayerTest, AMoviePlaysShowsItsQuadAndCloses) {
  const std::string strClip = MakeClip("Single", 32, 16, 3, 30, 0, 0, 255);
  // The size asked for differs from the clip's 32 by 16 on purpose: the image's width then tells
  // whether the file has been opened yet.
  Player()->Open(strClip.c_str(), 640, 360, false, 1.0f);
  ASSERT_NE(Player()->GetTexture(), nullptr);
  // Without a parent instance only the image and the texture map are made.
  EXPECT_EQ(Player()->GetQuad(), nullptr);
  EXPECT_EQ(Player()->GetQuadsBuilt(), 0u);
  // Kept as a plain pointer so that the end of the test can show that the very same image outlives
  // the close.
  XImage* pImage = Player()->GetImage();
  ASSERT_NE(pImage, nullptr);
  EXPECT_EQ(Player()->GetTexture()->m_Texture, pImage);
  EXPECT_STREQ(pImage->m_Name.c_str(), "VideoImage0");
  EXPECT_EQ(pImage->m_Format, 1);
  EXPECT_EQ(Player()->GetTexture()->m_AddressModeS, kAddressModeClamp);
  EXPECT_EQ(Player()->GetTexture()->m_AddressModeT, kAddressModeClamp);
  EXPECT_EQ(pImage->m_Width, 640);

  // The first update opens the file: the image takes its real size.
  EXPECT_TRUE(Player()->Update(0.0f));
  EXPECT_EQ(pImage->m_Width, 32);
  EXPECT_EQ(pImage->m_Height, 16);
  // Good only until the close. After PlayOut the source is gone, so this pointer is not used again
  // below that call.
  auto* pSource = static_cast<XMovieBlackBoxPC*>(Player()->GetSource());
  ASSERT_NE(pSource, nullptr);
  EXPECT_TRUE(pSource->IsPlaying());
  // The quad is shown with the first frame and hidden after the stop.
  ASSERT_TRUE(RunUntil([&] {
    Player()->Update(0.0f);
    return Player()->GetVisible() == 1;
  }));
  PlayOut();
  EXPECT_EQ(Player()->GetVisible(), 0);
  EXPECT_EQ(Player()->GetSource(), nullptr);
  EXPECT_EQ(XMovieBlackBoxPC::c_pTheInstance, nullptr);  // released with the close
  // The surface stays after the close.
  EXPECT_EQ(Player()->GetImage(), pImage);
  EXPECT_FALSE(Player()->Update(0.0f));
}

// Two ways to fail, a file with the wrong content and a file that does not exist, have to look the
// same. Open gives a source in both cases; the failure shows at the first update, which also lets
// the source go.
TEST_F(XMoviePlayerTest, AFileThatCannotBePlayedEndsAtTheFirstUpdate) {
  const std::string strBase = (movietest::ClipFolder() / "Garbage").string();
  {
    // The extension is added here only, because the player takes the name without it.
    std::ofstream out(strBase + ".wmv", std::ios::binary);
    out << "this is not a movie at all, only some text standing where one should be";
  }
  // Both names go through the same player, so the second round also shows that a failed open does
  // not block the next one.
  for (const std::string& strName : {strBase, (movietest::ClipFolder() / "Missing").string()}) {
    SCOPED_TRACE(strName);
    Player()->Open(strName.c_str(), 64, 48, false, 1.0f);
    ASSERT_NE(Player()->GetSource(), nullptr);
    EXPECT_FALSE(Player()->Update(0.0f));
    EXPECT_EQ(Player()->GetSource(), nullptr);
  }
}

TEST_F(XMoviePlayerTest, ASequencePlaysItsClipsInOrderAndWrapsWithLoop) {
  // The names lie back to back in slots of fixed size, so name i starts at i * kNameSlot from the
  // pointer handed to OpenSequence. Zero filling, with copies of at most one byte less than the
  // slot, keeps each name terminated.
  char aNames[3][XMoviePlayer::kNameSlot] = {};
  // Each clip has a width of its own, which makes the image's width tell which clip is on.
  const int32_t aWidths[3] = {16, 32, 48};
  for (int i = 0; i < 3; ++i) {
    const std::string strClip = MakeClip("Seq" + std::to_string(i), aWidths[i], 16, 2, 30, 0, 255, 0);
    // A longer path would be cut short by strncpy and name a file that was never written.
    ASSERT_LT(strClip.size(), sizeof(aNames[i]));
    std::strncpy(aNames[i], strClip.c_str(), sizeof(aNames[i]) - 1);
  }
  struct Case {
    const char* pszName;
    bool bLoop;
    std::vector<int> widths;  // the image's widths in the order seen
  };
  // The leading 64 is the width asked for at the open, before any file is read. The looped case
  // goes two clips into its second round: after 48 comes 16 again, then 32.
  const Case cases[] = {
      {"once", false, {64, 16, 32, 48}},
      {"looped", true, {64, 16, 32, 48, 16, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    Player()->OpenSequence(&aNames[0][0], 3, 64, 48, c.bLoop, 1.0f);
    EXPECT_TRUE(Player()->IsSequence());
    // Taken before the first update, while the image still has the size asked for. PlayOut then
    // adds to a list that is not empty.
    std::vector<int> widths = {Player()->GetImage()->m_Width};
    if (!c.bLoop) {
      PlayOut(&widths);
      EXPECT_FALSE(Player()->Update(0.0f));
      // The index moved once per finished clip, not per waiting update.
      EXPECT_EQ(Player()->GetSequenceIndex(), 3);
    } else {
      // A looped sequence does not end by itself, so this gathers widths until there are as many
      // as expected. The update has to answer true even where one clip gives way to the next.
      RunUntil([&] {
        EXPECT_TRUE(Player()->Update(0.0f));
        if (widths.back() != Player()->GetImage()->m_Width) widths.push_back(Player()->GetImage()->m_Width);
        return widths.size() >= c.widths.size();
      });
      Player()->Stop();
      // Stop alone does not finish the close; the updates run here carry it out before the source
      // is checked.
      PlayOut();
    }
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(Player()->GetSource(), nullptr);
  }
}

// Opening a sequence while a source is held is reported, yet the call still has to leave a player
// that works.
TEST_F(XMoviePlayerTest, ASequenceOpenedOverASourceReportsAndCarriesOn) {
  const std::string strClip = MakeClip("Over", 16, 16, 2, 30, 255, 0, 0);
  char aNames[1][XMoviePlayer::kNameSlot] = {};
  std::strncpy(aNames[0], strClip.c_str(), sizeof(aNames[0]) - 1);
  Player()->Open(strClip.c_str(), 16, 16, false, 1.0f);
  EXPECT_TRUE(Player()->Update(0.0f));
  // Made after the first open and update, so that only what OpenSequence reports can be found in
  // it.
  QebAssertCapture capture;
  Player()->OpenSequence(&aNames[0][0], 1, 16, 16, false, 1.0f);
  EXPECT_TRUE(capture.HasExpression("!m_BlackBox"));
  // The source was made ready again: the sequence's clip plays.
  EXPECT_TRUE(Player()->Update(0.0f));
  EXPECT_TRUE(static_cast<XMovieBlackBoxPC*>(Player()->GetSource())->IsPlaying());
  PlayOut();
  EXPECT_EQ(Player()->GetSource(), nullptr);
}

TEST_F(XMoviePlayerTest, TheQuadIsBuiltOncePerOpenUnderTheParentInstance) {
  const std::string strClip = MakeClip("Quad", 16, 16, 2, 30, 255, 255, 255);
  // This object dies at the end of the test body, before TearDown lets the player go. That is why
  // the last step takes it away from the player.
  TestInstance instance;
  Player()->SetParentInstance(static_cast<IXResourceInstance*>(&instance));
  EXPECT_EQ(Player()->GetParentInstance(), &instance);
  EXPECT_FALSE(instance.IsVisible());  // hidden when kept
  // The second round tells replacing from adding: two quads have been built by then, but the
  // instance still has one child.
  for (int iOpen = 1; iOpen <= 2; ++iOpen) {
    Player()->Open(strClip.c_str(), 16, 16, false, 1.0f);
    EXPECT_EQ(Player()->GetQuadsBuilt(), static_cast<uint32_t>(iOpen));
    EXPECT_EQ(instance.ChildCount(), 1u);  // the last open's quad only
    PlayOut();
  }
  // The movie has played out by now, so the quad stays in place after the close and goes only with
  // the instance.
  XPsShape* pQuad = Player()->GetQuad();
  ASSERT_NE(pQuad, nullptr);
  EXPECT_STREQ(pQuad->m_Name.c_str(), "MoviePlayer");
  auto* pGeometry = static_cast<XPsGeoSet*>(pQuad->m_pGeometry);
  ASSERT_NE(pGeometry, nullptr);
  EXPECT_EQ(pGeometry->m_Type, 2);
  ASSERT_EQ(pGeometry->m_VertexData->GetElementCount(), 2u);
  auto* pPositions = ItemAt<XPsVertexDataSet>(pGeometry->m_VertexData, 0);
  auto* pCoords = ItemAt<XPsVertexDataSet>(pGeometry->m_VertexData, 1);
  EXPECT_STREQ(pPositions->m_PsParameterName.c_str(), "INvert.position");
  EXPECT_EQ(pPositions->m_UsageType, 1);
  EXPECT_STREQ(pCoords->m_PsParameterName.c_str(), "INvert.texCoord");
  EXPECT_EQ(pCoords->m_UsageType, 8);
  // Twelve floats are four corners of x, y and z: a square of side 1 around the origin, going top
  // right, top left, bottom left, bottom right.
  const auto* pP = reinterpret_cast<const float*>(pPositions->m_Data->GetElements());
  EXPECT_EQ(std::vector<float>(pP, pP + 12),
            (std::vector<float>{0.5f, 0.5f, 0, -0.5f, 0.5f, 0, -0.5f, -0.5f, 0, 0.5f, -0.5f, 0}));
  // Eight floats are four pairs in the same corner order as the positions, so the top right corner
  // takes (1, 1) and the bottom left one (0, 0). Changing one order without the other would twist
  // the picture.
  const auto* pT = reinterpret_cast<const float*>(pCoords->m_Data->GetElements());
  EXPECT_EQ(std::vector<float>(pT, pT + 8), (std::vector<float>{1, 1, 0, 1, 0, 0, 1, 0}));

  auto* pShader = static_cast<XPsShaderInstance*>(pQuad->m_pShader);
  ASSERT_NE(pShader, nullptr);
  EXPECT_STREQ(pShader->m_Name.c_str(), "MoviePlayer:Shader");
  ASSERT_NE(pShader->m_Prototype, nullptr);
  // Programs are read by position: the fragment program comes first, the vertex program second.
  ASSERT_EQ(pShader->m_Prototype->m_Programs->GetElementCount(), 2u);
  EXPECT_STREQ(ItemAt<XPsProgReference>(pShader->m_Prototype->m_Programs, 0)->m_Name.c_str(),
               "Root.Effects.MovieF.Frag");
  EXPECT_STREQ(ItemAt<XPsProgReference>(pShader->m_Prototype->m_Programs, 1)->m_Name.c_str(),
               "Root.Effects.MovieV.Vert");
  ASSERT_EQ(pShader->m_ShaderAttributes->GetElementCount(), 4u);
  // The attributes are told apart by position alone, so their order in the shader is part of what
  // is tested.
  auto* pDepth = ItemAt<XDepthTest>(pShader->m_ShaderAttributes, 0);
  auto* pZWrite = ItemAt<XZBufferWriteEnable>(pShader->m_ShaderAttributes, 1);
  auto* pBlend = ItemAt<XBlendModeGL>(pShader->m_ShaderAttributes, 2);
  auto* pCull = ItemAt<XCullFace>(pShader->m_ShaderAttributes, 3);
  // Together these make the quad cover what is behind it: the depth test always passes, depth is
  // not written, and factors of one and zero give source * 1 + destination * 0, the movie's pixel
  // unchanged.
  EXPECT_EQ(pDepth->m_CompareFunction, kCompareFunctionAlways);
  EXPECT_EQ(pZWrite->m_Enable, 0);
  EXPECT_EQ(pBlend->m_SourceFactor, kBlendFactorOne);
  EXPECT_EQ(pBlend->m_DestFactor, kBlendFactorZero);
  EXPECT_EQ(pCull->m_CullMode, kCullModeOff);
  ASSERT_EQ(pShader->m_Textures->GetElementCount(), 1u);
  auto* pTexture = ItemAt<XPsTextureReference>(pShader->m_Textures, 0);
  EXPECT_STREQ(pTexture->m_PsParameterName.c_str(), "VideoTexture0");
  // The quad has to use the very map the player hands out, not an equal one, or it would not show
  // the player's image.
  EXPECT_EQ(pTexture->m_TextureMap, Player()->GetTexture());
  ASSERT_EQ(pShader->m_Uniforms->GetElementCount(), 1u);
  auto* pUniform = ItemAt<XUniformInstance>(pShader->m_Uniforms, 0);
  ASSERT_NE(pUniform->m_Contents, nullptr);
  EXPECT_STREQ(pUniform->m_Contents->m_Name.c_str(), "ModelViewProj");
  EXPECT_TRUE(pUniform->m_Contents->GetClass()->IsKindOf(&XUniformWorldViewProjectionMatrix::c_class));

  // Letting the instance go takes the quad off it.
  Player()->SetParentInstance(nullptr);
  EXPECT_EQ(instance.ChildCount(), 0u);
}

TEST_F(XMoviePlayerTest, TheManagerMirrorsThePlayer) {
  const std::string strClip = MakeClip("Managed", 16, 16, 2, 30, 0, 0, 0);
  QebPtr<IXMovieManager> pManager;
  pManager.Attach(QebCreateObjectWithInterface<IXMovieManager>(CLSID_XMovieManager, IID_IXMovieManager));
  ASSERT_TRUE(pManager);
  auto* pImpl = static_cast<XMovieManager*>(pManager.Get());
  // The manager asks for no player of the test's choosing, yet ends up with the fixture's: both
  // share the one instance.
  EXPECT_EQ(pImpl->GetPlayer(), Player());
  EXPECT_TRUE(pManager->GetOptionFlag());
  EXPECT_FALSE(pManager->IsPlaying());
  // The first argument comes back through GetOptionFlag, the second through GetLoop.
  EXPECT_EQ(pManager->SetOptions(false, true), 0);
  EXPECT_FALSE(pManager->GetOptionFlag());
  EXPECT_TRUE(pImpl->GetLoop());

  // Looping: it plays until stopped, the stop taking its updates.
  EXPECT_EQ(pManager->PlayMovie(strClip.c_str(), 16, 16, 0.5f), 0);
  EXPECT_TRUE(pManager->IsPlaying());
  // Two frames at 30 per second last about 67 ms. Fifty rounds sleep at least 100 ms and hand in
  // 50 * 0.02 = 1 second, so the clip's end is passed by either measure.
  for (int i = 0; i < 50; ++i) {
    pManager->Update(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(pManager->IsPlaying());  // past the clip's length, still on
  EXPECT_EQ(pManager->Stop(), 0);
  ASSERT_TRUE(RunUntil([&] {
    pManager->Update(0.02f);
    return !pManager->IsPlaying();
  }));
  EXPECT_EQ(Player()->GetSource(), nullptr);

  // A sequence through the manager.
  char aNames[1][IXMovieManager::kMovieNameSize] = {};
  std::strncpy(aNames[0], strClip.c_str(), sizeof(aNames[0]) - 1);
  // Looping has to be off here: the sequence must end by itself for the wait below to succeed.
  pManager->SetOptions(true, false);
  EXPECT_EQ(pManager->PlaySequence(1, &aNames[0][0], 16, 16, 1.0f), 0);
  EXPECT_TRUE(pManager->IsPlaying());
  ASSERT_TRUE(RunUntil([&] {
    pManager->Update(0.02f);
    return !pManager->IsPlaying();
  }));
  // The manager's end lets the player go from the registry.
  pManager.Release();
  // TearDown does not cover the manager, so its registry entry is dropped here, after the test's
  // own reference.
  if (Qebmo* p = Qebmo::PeekInstance()) p->ReleaseObject(CLSID_XMovieManager);
  EXPECT_EQ(XMovieManager::c_pTheInstance, nullptr);
}

// Follows the webcam sink through its instance, its buffer, its quad and its texture coordinates,
// in the order in which each needs the one before.
TEST_F(XMoviePlayerTest, TheWebcamShowsItsBufferOnAQuadOfItsOwn) {
  QebPtr<IXWebcamPlayer> pWebcam;
  pWebcam.Attach(QebCreateObjectWithInterface<IXWebcamPlayer>(CLSID_XWebcamPlayer, IID_IXWebcamPlayer));
  ASSERT_TRUE(pWebcam);
  auto* pImpl = static_cast<XWebcamPlayer*>(pWebcam.Get());
  TestInstance first, second;
  {
    QebAssertCapture capture;
    pWebcam->SetInstance(static_cast<IXResourceInstance*>(&first));
    EXPECT_EQ(capture.Count(), 0u);
    // Replacing an instance that is still held is reported, but the new one is taken all the same.
    pWebcam->SetInstance(static_cast<IXResourceInstance*>(&second));
    EXPECT_TRUE(capture.HasExpression("m_Instance == NULL"));
  }
  EXPECT_EQ(pImpl->GetInstance(), &second);
  EXPECT_FALSE(second.IsVisible());

  // No frame size yet: nothing is built; an impossible size is refused.
  pWebcam->Update(0.0f);
  EXPECT_EQ(pImpl->GetQuad(), nullptr);
  pImpl->SetFrameSize(-4, 16);
  EXPECT_EQ(pWebcam->AllocateFrameBuffer(), E_FAIL);
  EXPECT_FALSE(pImpl->IsBufferAllocated());
  pImpl->SetFrameSize(8, 4);
  EXPECT_EQ(pWebcam->AllocateFrameBuffer(), 0);
  EXPECT_TRUE(pImpl->IsBufferAllocated());
  ASSERT_NE(pImpl->GetFrameBuffer(), nullptr);

  pWebcam->Update(0.0f);
  ASSERT_NE(pImpl->GetQuad(), nullptr);
  ASSERT_NE(pWebcam->GetTexture(), nullptr);
  EXPECT_EQ(pWebcam->GetTexture()->m_Texture->m_Width, 8);
  EXPECT_EQ(second.ChildCount(), 1u);
  // Mirrored unless told otherwise: turned upside down.
  auto coords = [&] {
    auto* pGeometry = static_cast<XPsGeoSet*>(pImpl->GetQuad()->m_pGeometry);
    const auto* p = reinterpret_cast<const float*>(
        ItemAt<XPsVertexDataSet>(pGeometry->m_VertexData, 1)->m_Data->GetElements());
    return std::vector<float>(p, p + 8);
  };
  // Against the plain order only the second value of each pair is swapped: (1, 1) becomes (1, 0)
  // and (0, 0) becomes (0, 1).
  EXPECT_EQ(coords(), (std::vector<float>{1, 0, 0, 0, 0, 1, 1, 1}));
  pImpl->SetMirrored(false);
  // The quad already exists, so the changed setting is written to it with this call.
  pWebcam->SetTexCoords();
  EXPECT_EQ(coords(), (std::vector<float>{1, 1, 0, 1, 0, 0, 1, 0}));
  pImpl->SetMirrored(true);
  pWebcam->SetTexCoords();
  EXPECT_EQ(coords(), (std::vector<float>{1, 0, 0, 0, 0, 1, 1, 1}));

  // A new frame is taken once (no context here: nothing reaches a driver).
  pImpl->AdvanceFrame();
  pWebcam->Update(0.0f);
  EXPECT_EQ(pImpl->GetLastUploadedFrame(), pImpl->GetFrameNumber());

  // Held by the player alone the instance is inactive: the quad goes; held
  // again, it comes back.
  second.Release();
  pWebcam->Update(0.0f);
  EXPECT_EQ(pImpl->GetQuad(), nullptr);
  EXPECT_EQ(second.ChildCount(), 0u);
  // The test's reference has to be back before SetInstance(nullptr) below drops the player's.
  second.AddRef();
  pWebcam->Update(0.0f);
  ASSERT_NE(pImpl->GetQuad(), nullptr);
  EXPECT_EQ(second.ChildCount(), 1u);

  pWebcam->SetInstance(nullptr);
  EXPECT_EQ(pImpl->GetQuad(), nullptr);
  EXPECT_EQ(second.ChildCount(), 0u);
  pWebcam.Release();
  // As with the manager, TearDown knows nothing of this class, so the test clears the registry
  // itself.
  if (Qebmo* p = Qebmo::PeekInstance()) p->ReleaseObject(CLSID_XWebcamPlayer);
  EXPECT_EQ(XWebcamPlayer::c_pTheInstance, nullptr);
}

}  // namespace
