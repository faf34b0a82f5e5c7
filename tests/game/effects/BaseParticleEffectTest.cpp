/*
 * Drives particle effects through a small task tree built from catalogue text, and checks the
 * logical block, the posted requests and the emitters that result. Calls on an effect change its
 * block and post request bits; ticking the tree turns those requests into emitter changes, so
 * tests look at the bits before a tick and at the emitters after it. The restore tests save the
 * block to bytes, alter them and load them back, expecting a rebuild, a refusal or a kill.
 */
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/TransientParticleEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/effects/EffectsTestSupport.h"

namespace {

using effectstest::EffectsTree;
const float kBaseParticleEffectWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

TEST(BaseParticleEffectTest, ResetGivesTheBlocksResetValues) {
  EffectsTree tree(effectstest::Catalogue{{"Smoke.txt", "File = smoke.xml\n"}});
  // Slot 0 is read without creating an effect first, so the block still holds its reset values.
  BaseParticleEffect* pEffect = tree.Effects().GetEffect(0);
  const BaseParticleEffect::LogicalBlock& ld = pEffect->GetLogicalBlock();
  // The reset name is filled to its last byte and has no terminator, so it must not be read as a C
  // string before Init has run.
  for (char c : ld.m_Name) ASSERT_EQ(c, 0x43);
  EXPECT_EQ(ld.m_Layer, 27);
  EXPECT_EQ(ld.m_Flags, 0x98u);
  EXPECT_EQ(ld.m_Fade, -1.0f);
  EXPECT_EQ(ld.m_AlphaOverride, 1.0f);
  EXPECT_EQ(ld.m_Orientation[4], 1.0f);
  EXPECT_EQ(ld.m_ParentInfo.m_ParentTrackableHandle[0], -1);
  EXPECT_EQ(pEffect->GetDataSize(), 244u + 1u);
  // A second initialisation is reported.
  QebAssertCapture capture;
  pEffect->Initialize();
  EXPECT_TRUE(capture.HasExpression("!m_Ld.m_Flags.IsSet(kFlag_DoubleInit)"));
}

TEST(BaseParticleEffectTest, NamesAndLocatorNamesAreCutToSixtyThreeCharacters) {
  EffectsTree tree(effectstest::Catalogue{{"Smoke.txt", "File = smoke.xml\n"}});
  BaseParticleEffect* pEffect = tree.Effects().GetEffect(0);
  QebAssertCapture capture;
  // The name holds 64 bytes: of 80 characters 63 are kept and the last byte ends the string. The
  // cut is also reported, as 80 is not below 64.
  pEffect->Init(std::string(80, 'n').c_str(), 1, kBaseParticleEffectWhite);
  EXPECT_TRUE(capture.HasExpression("ZadStrlen( pszName ) < sizeof( m_Name )"));
  EXPECT_EQ(std::strlen(pEffect->GetLogicalBlock().m_Name), 63u);

  QebPtr<effectstest::FollowedEntity> pMesh(new effectstest::FollowedEntity);
  pEffect->AttachToMesh(pMesh.Get(), std::string(70, 'L').c_str(), 90.0f, 1, 0);
  const BaseParticleEffect::ParentInfo& parent = pEffect->GetLogicalBlock().m_ParentInfo;
  EXPECT_EQ(std::strlen(parent.m_LocatorName), 63u);
  // The parent is recorded by its handle as a number; the reset value -1 stands for no parent.
  EXPECT_EQ(parent.m_ParentTrackableHandle[0], static_cast<int32_t>(pMesh->GetHandle()));
  // The angle is passed in degrees and kept in radians: 90 becomes pi / 2.
  EXPECT_FLOAT_EQ(parent.m_Angle, 3.1415927f / 2.0f);
  EXPECT_EQ(pEffect->GetRequests() & BaseParticleEffect::kEffectRequest_Attach, BaseParticleEffect::kEffectRequest_Attach);
  EXPECT_FALSE(pEffect->IsFlagSet(BaseParticleEffect::kFlag_AttachHierarchical));
}

TEST(BaseParticleEffectTest, StartStopAndLetFinishPostTheirRequests) {
  // Declared before the tree, so it is destroyed after it and the emitters' library outlives the
  // effects that use it.
  effectstest::ScopedLibrary library;
  EffectsTree tree(effectstest::Catalogue{{"Smoke.txt", "File = smoke.xml\nFile = spark.xml\n"}});
  EffectsMan& effects = tree.Effects();
  // The catalogue key is the file name without its extension. The two File lines give this effect
  // two emitters.
  const int32_t h = effects.CreateParticleEffect("Smoke", 2, kBaseParticleEffectWhite);
  BaseParticleEffect* pEffect = effects.GetEffect(h);
  // Started without emitters: active, nothing created until enabled.
  effects.StartParticleEffect(h, false);
  tree.Tick(true);
  EXPECT_TRUE(pEffect->IsFlagSet(BaseParticleEffect::kFlag_Active));
  EXPECT_EQ(library.m_Library.m_Emitters.size(), 0u);
  effects.SetEmittersEnabled(h, true);
  tree.Tick(true);
  ASSERT_EQ(library.m_Library.m_Emitters.size(), 2u);
  tree.Tick(true);
  EXPECT_TRUE(library.m_Library.m_Emitters[0]->m_bEmitting);
  EXPECT_TRUE(library.m_Library.m_Emitters[1]->m_bEmitting);

  pEffect->StopLettingFinish();
  // Stopping clears the active flag at once but only posts two request bits; the emitters stop
  // when the next graphical update takes both.
  EXPECT_EQ(pEffect->GetRequests() & 0x201u, 0x201u);
  EXPECT_FALSE(pEffect->IsFlagSet(BaseParticleEffect::kFlag_Active));
  tree.Tasks().GraphicalUpdate(tree.m_fTime + 0.01f);
  EXPECT_FALSE(library.m_Library.m_Emitters[0]->m_bEmitting);
  EXPECT_EQ(pEffect->GetRequests() & 0x201u, 0u);
}

TEST(BaseParticleEffectTest, ARestoreThatResolvesToAnotherDefinitionRebuildsTheEmitters) {
  EffectsTree tree(effectstest::Catalogue{{"Smoke.txt", "File = smoke.xml\n"}});
  EffectsMan& effects = tree.Effects();
  const int32_t h = effects.CreateParticleEffect("Smoke", 2, kBaseParticleEffectWhite);
  BaseParticleEffect* pEffect = effects.GetEffect(h);
  effects.StartParticleEffect(h, true);
  tree.Tick(true);
  std::vector<uint8_t> block(pEffect->GetDataSize());
  pEffect->SaveData(block.data());

  // The same definition: nothing to rebuild, nothing changed.
  {
    QebAssertCapture capture;
    pEffect->PreRestoreSnapshot();
    // The three calls keep the order of a snapshot restore: the state before it, the bytes, then
    // the step that compares definitions.
    pEffect->RestoreData(block.data());
    pEffect->PostRestoreSnapshot();
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(pEffect->GetRequests() & BaseParticleEffect::kEffectRequest_DestroyEmitters, 0u);
  }

  // The catalogue is loaded again: the id now names another record.
  tree.m_pParticles = nullptr;
  tree.m_pParticles = new ParticleMan;
  tree.m_pParticles->BuildEffect("Smoke.txt", "File = other.xml\n");
  const ParticleMan::Effect* pNew = tree.m_pParticles->FindEffect("Smoke");
  // The old record is freed: its identity is its serial, not its address,
  // which the allocator may hand to the new record.
  ASSERT_NE(pEffect->GetEffectSerial(), 0u);
  ASSERT_NE(pEffect->GetEffectSerial(), pNew->m_Serial);
  BaseParticleEffect::LogicalBlock restarted;
  // The logical block lies at the start of the saved bytes, so it can be copied out, changed and
  // copied back.
  std::memcpy(&restarted, block.data(), sizeof(restarted));
  // Flags are bit numbers and need the shift, while the kEffectRequest values are masks used as
  // they are.
  restarted.m_Flags |= 1u << BaseParticleEffect::kFlag_Restarted;
  std::memcpy(block.data(), &restarted, sizeof(restarted));
  QebAssertCapture capture;
  pEffect->PreRestoreSnapshot();
  pEffect->RestoreData(block.data());
  pEffect->PostRestoreSnapshot();
  EXPECT_EQ(pEffect->GetEffectData(), pNew);
  EXPECT_EQ(pEffect->GetEffectSerial(), pNew->m_Serial);
  EXPECT_TRUE(pEffect->GetRequests() & BaseParticleEffect::kEffectRequest_DestroyEmitters);
  EXPECT_TRUE(pEffect->GetRequests() & BaseParticleEffect::kEffectRequest_CreateEmitters);
  EXPECT_FALSE(pEffect->IsFlagSet(BaseParticleEffect::kFlag_Restarted));
  // The post-restore step clears the restarted flag that the bytes had set, so the block no longer
  // matches what was restored and this report is expected.
  EXPECT_TRUE(capture.HasExpression("verify_diff == 0 && \"Logical data has changed within a PostRestoreSnapshot\""));
}

TEST(BaseParticleEffectTest, ARestoredBlockWithABadLayerOrLocatorIsRefusedWhole) {
  EffectsTree tree(effectstest::Catalogue{{"Smoke.txt", "File = smoke.xml\n"}});
  BaseParticleEffect* pEffect = tree.Effects().GetEffect(tree.Effects().CreateParticleEffect("Smoke", 2,
                                                                                            kBaseParticleEffectWhite));
  std::vector<uint8_t> block(pEffect->GetDataSize());
  pEffect->SaveData(block.data());
  BaseParticleEffect::LogicalBlock bad;
  for (int iCase = 0; iCase < 2; ++iCase) {
    std::memcpy(&bad, block.data(), sizeof(bad));
    if (iCase == 0) bad.m_Layer = 99;
    // Filling the whole array leaves the locator name without a terminator.
    if (iCase == 1) std::memset(bad.m_ParentInfo.m_LocatorName, 'x', sizeof(bad.m_ParentInfo.m_LocatorName));
    // A marker for a partial copy: if the block were taken over before the check failed, 42 would
    // show up in place of 0.
    bad.m_Position[0] = 42.0f;
    std::vector<uint8_t> incoming(block);
    std::memcpy(incoming.data(), &bad, sizeof(bad));
    QebAssertCapture capture;
    pEffect->RestoreData(incoming.data());
    EXPECT_EQ(capture.Count(), 1u) << iCase;
    EXPECT_EQ(pEffect->GetLogicalBlock().m_Layer, 2);
    EXPECT_EQ(pEffect->GetLogicalBlock().m_Position[0], 0.0f);
  }
}

TEST(BaseParticleEffectTest, AfterARestoreEveryBusyTransientIsKilledInItsNextFrame) {
  effectstest::ScopedLibrary library;
  EffectsTree tree(effectstest::Catalogue{{"Boom.txt", "File = boom.xml\nDelay = 1\n"}});
  EffectsMan& effects = tree.Effects();
  const float afAt[2] = {4.0f, 5.0f};
  effects.SpawnTransientParticle("Boom", 1, afAt, kBaseParticleEffectWhite);
  tree.Tick(true);
  ASSERT_EQ(effects.CountBusyTransients(), 1);
  EXPECT_EQ(library.m_Library.m_Emitters[0]->m_Position[0], 4.0f);
  std::vector<uint8_t> snapshot(tree.Tasks().GetSnapshotSize());
  tree.Tasks().SaveSnapshot(snapshot.data(), static_cast<uint32_t>(snapshot.size()));
  ASSERT_TRUE(tree.Tasks().RestoreSnapshot(snapshot.data(), static_cast<uint32_t>(snapshot.size())));
  // The restore itself only marks the transient, with the kill flag and no other; the graphical
  // update below frees it and finishes its emitter.
  EXPECT_EQ(effects.GetTransient(0)->GetDirtyFlags(), static_cast<uint32_t>(TransientParticleEffect::kParticleDirty_Kill));
  tree.Tasks().GraphicalUpdate(tree.m_fTime + 0.01f);
  EXPECT_EQ(effects.CountBusyTransients(), 0);
  EXPECT_TRUE(library.m_Library.m_Emitters[0]->m_bFinished);
}

}  // namespace
