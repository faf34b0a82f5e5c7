// Sprite, particle and text geometries, and the game geometries' starting
// values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XSTestSupport.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xs/XSpriteSet.h"
#include "tests/qeb/xbase/TestObjectStream.h"

namespace {

using xstest::New;

TEST(XSpriteSetTest, NewSpriteSetStoresItsArraysAndGeometryFieldsOnly) {
  XSpriteSet* p = New<XSpriteSet>();
  EXPECT_EQ(p->m_RenderHints, 0);
  EXPECT_EQ(p->m_bSpriteChanged, 1);
  EXPECT_NE(p->m_Enable, nullptr);
  TestObjectStream s;
  ASSERT_EQ(p->SerialiseOut(&s), S_OK);
  std::vector<std::string> names;
  for (const auto& c : s.calls)
    if (XSpriteSet::c_class.FindField(c.name.c_str()) != nullptr && (names.empty() || names.back() != c.name))
      names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"FrameNumber", "Position", "Rotation", "Size", "Color", "Enable",
                                             "BoundBox", "BoundMode"}));
  EXPECT_EQ(p->GetTransparencyMode(), 0u);
  p->Release();
  EXPECT_EQ(XPlaneAlignedSpriteSet::c_class.FindField("PlaneYAxis")->GetIndex(), 13u);
  EXPECT_EQ(XDepthSpriteSet::c_class.FindField("RenderHints")->GetIndex(), 12u);
}

TEST(XSpriteSetTest, GradientSettersMarkTheSpritesChanged) {
  XMultiPageSpriteSet* p = New<XMultiPageSpriteSet>();
  EXPECT_EQ(p->m_TopColor, (XColor4ub{0, 0, 0, 0}));
  p->m_bSpriteChanged = 0;
  p->SetTopColor(p->m_TopColor);  // the colour it already has
  EXPECT_EQ(p->m_bSpriteChanged, 1);
  for (const char* pszField : {"GradientSettings", "TopColor", "BottomColor", "FirstGradientCharacter"}) {
    p->m_bSpriteChanged = 0;
    auto* pFD = static_cast<XSFDescriptor*>(XMultiPageSpriteSet::c_class.FindField(pszField));
    uint8_t aValue[4] = {1, 0, 0, 0};
    pFD->Set(p, aValue, 4);
    EXPECT_EQ(p->m_bSpriteChanged, 1) << pszField;
  }
  p->m_bSpriteChanged = 0;
  const uint8_t uHints = 3;
  static_cast<XSFDescriptor*>(XMultiPageSpriteSet::c_class.FindField("RenderHints"))->Set(p, &uHints, 1);
  EXPECT_EQ(p->m_bSpriteChanged, 0);
  p->Release();
}

TEST(XSpriteSetTest, MultiPageSpriteSetStoredAtVersionOneHasNoGradient) {
  XMultiPageSpriteSet* p = New<XMultiPageSpriteSet>();
  p->m_GradientSettings = kGradientBoth;
  p->m_TopColor = XColor4ub{0xA1, 0xA2, 0xA3, 0xA4};
  p->m_BottomColor = XColor4ub{0xB1, 0xB2, 0xB3, 0xB4};
  p->m_FirstGradientCharacter = 0xC4C3C2C1u;
  p->m_RenderHints = 7;
  std::vector<uint8_t> file = xstest::WriteFile(xstest::Format::kBinary, p);
  p->Release();
  // The four gradient fields: the enumeration, two colours and a word.
  ASSERT_TRUE(xstest::StoreAsOlderVersion(file, "XMultiPageSpriteSet", 1, {3, 0, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4}, 0,
                                          16));
  HRESULT hr = E_FAIL;
  IXSerializable* pRead = xstest::ReadFile(xstest::Format::kBinary, file, &hr);
  ASSERT_EQ(hr, S_OK);
  auto* pBack = static_cast<XMultiPageSpriteSet*>(XContainerFromUnknown(pRead));
  EXPECT_EQ(pBack->m_GradientSettings, kGradientNone);
  EXPECT_EQ(pBack->m_TopColor, (XColor4ub{0, 0, 0, 0}));
  EXPECT_EQ(pBack->m_BottomColor, (XColor4ub{0, 0, 0, 0}));
  EXPECT_EQ(pBack->m_FirstGradientCharacter, 0u);
  EXPECT_EQ(pBack->m_RenderHints, 7);
  EXPECT_EQ(pBack->m_BoundMode, 1);
  pRead->Release();
}

TEST(XSpriteSetTest, GameGeometriesStartWithTheirHandlesAndParameters) {
  XWaterGeomSet* pWater = New<XWaterGeomSet>();
  EXPECT_EQ(pWater->m_FogEnd, -10000.0f);
  EXPECT_EQ(pWater->m_SpeedB, (XVector2f{-0.1f, 0.1f}));
  const float kWaveScale[4] = {0.0196923073f, 0.040959999f, 0.00689230766f, 0.0090111997f};
  EXPECT_EQ(std::memcmp(&pWater->m_WaveScale, kWaveScale, sizeof(kWaveScale)), 0);
  EXPECT_EQ(pWater->m_LightPosition, (XVector3f{8000.0f, 5350.0f, 0.0f}));
  EXPECT_EQ(pWater->m_TexHandle_WaterNormalMap1, 0);
  EXPECT_EQ(pWater->m_TexHandle_Depth, 0);
  EXPECT_EQ(pWater->m_TexHandle_ReflectionLand, -1);
  EXPECT_EQ(pWater->m_UniformHandle_RefrColor, -1);
  EXPECT_EQ(pWater->m_SpecularExp, 16.0f);
  EXPECT_EQ(pWater->m_BackgroundReflectionLevelsDepthNormalized, (XVector4f{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(std::memcmp(&pWater->m_ModelMatrix, &XMatrix4f::c_Identity, sizeof(XMatrix4f)), 0);
  EXPECT_EQ(XWaterGeomSet::c_class.FindField("WaveSpeed")->GetIndex(), 77u);
  EXPECT_EQ(pWater->GetTransparencyMode(), 0u);
  pWater->Release();

  XLandscapeGeomSet* pLand = New<XLandscapeGeomSet>();
  EXPECT_EQ(pLand->m_SamplerHandle_BackTileColour, 0);
  for (int32_t iHandle : {pLand->m_SamplerHandle_Colour, pLand->m_SamplerHandle_Damage,
                          pLand->m_SamplerHandle_DamagedLand, pLand->m_SamplerHandle_AmbientMap})
    EXPECT_EQ(iHandle, -1);
  EXPECT_EQ(pLand->m_TexHandle_Damage, 0);
  EXPECT_EQ(XLandscapeGeomSet::c_class.FindField("PolyOffset")->GetIndex(), 22u);
  pLand->Release();

  XGirderGeomSet* pGirder = New<XGirderGeomSet>();
  EXPECT_EQ(pGirder->m_UniformHandle_WaterHeight, -1);
  EXPECT_EQ(pGirder->m_GPUVertexBufferHolder, 0u);
  pGirder->Release();
  XDamageGeomSet* pDamage = New<XDamageGeomSet>();
  EXPECT_EQ(pDamage->m_UniformHandle_BlastFade, -1);
  EXPECT_EQ(pDamage->m_SubmissionQueueCountGIRDER, 0u);
  EXPECT_EQ(XDamageGeomSet::c_class.FindField("UniformHandle_BlastFade")->GetIndex(), 22u);
  pDamage->Release();
}

TEST(XSpriteSetTest, TheDamageQueuesKeepSubmissionOrderAndRefuseBeyondTheirCapacity) {
  XDamageGeomSet* p = New<XDamageGeomSet>();
  EXPECT_FALSE(p->HasRoomFor(eDamageBlast));  // no queues yet
  EXPECT_FALSE(p->AppendBlast(XDamageBlastEntry{}));
  ASSERT_TRUE(p->CreateQueues());
  EXPECT_TRUE(p->AppendBlast(XDamageBlastEntry{1.0f, 2.0f, 0.0f, 8.0f, 15.0f, 0.5f}));
  EXPECT_TRUE(p->AppendGirder(XDamageGirderEntry{40.0f, 10.0f, 3.0f, 4.0f, 0.0f, 90.0f}));
  EXPECT_TRUE(p->AppendBlast(XDamageBlastEntry{5.0f, 6.0f, 0.0f, 8.0f, 15.0f, 0.5f}));
  EXPECT_EQ(p->m_SubmissionQueueCount, 3u);
  EXPECT_EQ(p->m_SubmissionQueueCountBLAST, 2u);
  EXPECT_EQ(p->m_SubmissionQueueCountGIRDER, 1u);
  const XDamageSubmission* pOrder = p->GetSubmissionQueue();
  EXPECT_EQ(pOrder[1].kind, uint32_t{XDamageGeomSet::ExplosionTypes::eDamageGirder});
  EXPECT_EQ(pOrder[1].index, 0u);
  EXPECT_EQ(pOrder[2].kind, uint32_t{eDamageBlast});
  EXPECT_EQ(p->GetBlastQueue()[pOrder[2].index].x, 5.0f);
  EXPECT_EQ(p->GetGirderQueue()[0].angle, 90.0f);
  // Fifty laser strikes a frame: the fifty-first waits.
  XDamageOmgEntry strike{};
  for (uint32_t i = 0; i < XDamageGeomSet::kMaxOmg; ++i) {
    strike.count = i % 65;
    ASSERT_TRUE(p->AppendOmg(strike)) << i;
  }
  EXPECT_FALSE(p->HasRoomFor(eDamageOmg));
  EXPECT_FALSE(p->AppendOmg(strike));
  EXPECT_EQ(p->m_SubmissionQueueCount, 53u);
  EXPECT_EQ(p->GetOmgQueue()[49].count, 49u);
  EXPECT_FALSE(p->HasRoomFor(7));
  p->ResetQueues();
  EXPECT_EQ(p->m_SubmissionQueueCount, 0u);
  EXPECT_EQ(p->m_SubmissionQueueCountOMG, 0u);
  EXPECT_TRUE(p->HasRoomFor(eDamageOmg));
  p->Release();
}

// A frame holds 75,000 blasts, but the submission order has room for only
// 75,050 entries of all kinds: a full blast queue refuses the next blast
// while laser strikes still fit, and once the order is full every kind waits.
TEST(XSpriteSetTest, TheBlastQueueAndTheSubmissionOrderEachStopAtTheirOwnCapacity) {
  XDamageGeomSet* p = New<XDamageGeomSet>();
  ASSERT_TRUE(p->CreateQueues());
  for (uint32_t i = 0; i < XDamageGeomSet::kMaxBlasts; ++i)
    ASSERT_TRUE(p->AppendBlast(XDamageBlastEntry{static_cast<float>(i), 0.0f, 0.0f, 8.0f, 0.0f, 0.0f})) << i;
  EXPECT_EQ(XDamageGeomSet::kMaxBlasts, 75000u);
  EXPECT_FALSE(p->AppendBlast(XDamageBlastEntry{}));
  EXPECT_EQ(p->m_SubmissionQueueCountBLAST, 75000u);
  EXPECT_EQ(p->GetBlastQueue()[74999].x, 74999.0f);
  XDamageOmgEntry strike{};
  for (uint32_t i = 0; i < 25; ++i) ASSERT_TRUE(p->AppendOmg(strike)) << i;
  for (uint32_t i = 0; i < 25; ++i) ASSERT_TRUE(p->AppendGirder(XDamageGirderEntry{})) << i;
  EXPECT_EQ(p->m_SubmissionQueueCount, XDamageGeomSet::kMaxSubmissions);
  // Neither queue of its own kind is full, but the order is.
  EXPECT_FALSE(p->HasRoomFor(eDamageOmg));
  EXPECT_FALSE(p->AppendOmg(strike));
  EXPECT_FALSE(p->AppendGirder(XDamageGirderEntry{}));
  EXPECT_EQ(p->m_SubmissionQueueCountOMG, 25u);
  EXPECT_EQ(p->m_SubmissionQueueCountGIRDER, 25u);
  EXPECT_EQ(p->GetSubmissionQueue()[75049].kind, uint32_t{XDamageGeomSet::ExplosionTypes::eDamageGirder});
  EXPECT_EQ(p->GetSubmissionQueue()[75049].index, 24u);
  p->ResetQueues();
  EXPECT_TRUE(p->AppendBlast(XDamageBlastEntry{}));
  p->Release();
}

TEST(XSpriteSetTest, TheGirderGeometryDrawsAtMostFiftyGirders) {
  XGirderGeomSet* p = New<XGirderGeomSet>();
  std::vector<XGirderDesc> girders(60);
  for (size_t i = 0; i < girders.size(); ++i) girders[i].x = static_cast<float>(i);
  p->SetGirders(girders.data(), 3);  // no arrays yet: nothing is copied
  EXPECT_EQ(p->m_GirdersCount, 0);
  ASSERT_TRUE(p->CreateArrays());
  EXPECT_EQ(p->GetUVMultipliers()[49].x, 0.0f);
  p->SetGirders(girders.data(), 60);
  EXPECT_EQ(p->m_GirdersCount, 50);
  EXPECT_EQ(p->GetGirders()[49].x, 49.0f);
  p->SetGirders(girders.data() + 10, 2);
  EXPECT_EQ(p->m_GirdersCount, 2);
  EXPECT_EQ(p->GetGirders()[1].x, 11.0f);
  p->Release();
}

}  // namespace
