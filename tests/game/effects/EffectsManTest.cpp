/*
 * Drives the effects manager through a small task tree and checks its table of handles, its
 * follows and discards, its command queue, its transient slots and its save and restore. Many
 * operations only queue or mark something, and the logical update in the next Tick carries it out,
 * so the tests tick between a command and the check of its result. Graphical passes are asked for
 * separately, because some results, such as the release of a transient, come from a frame and not
 * from logic. Refused input is observed by counting the asserts that QebAssertCapture has seen.
 */
#include "game/effects/EffectsMan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/effects/BaseParticleEffect.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/tasktree/Property.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/effects/EffectsTestSupport.h"

namespace {

using effectstest::EffectsTree;
const float kEffectsManWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float kEffectsManOrigin[2] = {0.0f, 0.0f};

// Smoke names no delay while Boom waits 0.25 s before it emits, so tests that need an effect still
// waiting use Boom.
std::vector<std::pair<std::string, std::string>> EffectsManCatalogue() {
  return {{"Smoke.txt", "File = smoke.xml\n"}, {"Boom.txt", "File = boom.xml\nDelay = 0.25\n"}};
}

TEST(EffectsManTest, TheLogicalBlockStartsWithEmptyFollowsAndTheAllocationFill) {
  EffectsTree tree(EffectsManCatalogue());
  const EffectsMan::LogicalBlock& ld = tree.Effects().GetLogicalBlock();
  // The records are read as raw bytes because the check is on memory that creation leaves alone.
  // Each record is 12 bytes: the two m_Trackable words take bytes 0 to 7, and bytes 8 to 11 still
  // hold the 0xCD fill. For record 2 those are bytes 32 to 35 of the array.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&ld.m_FollowInfo[0]);
  for (int i = 0; i < EffectsMan::kMaxEffects; ++i) {
    EXPECT_EQ(ld.m_FollowInfo[i].m_Trackable[0], -1);
    EXPECT_EQ(ld.m_FollowInfo[i].m_Trackable[1], 0);
    for (int b = 8; b < 12; ++b) ASSERT_EQ(p[i * 12 + b], 0xCD) << i;
  }
  EXPECT_EQ(ld.m_ParticleEffectCount, 0);
  EXPECT_EQ(ld.m_DiscardHandles[255], -1);
  // Callers size their buffer from GetDataSize, so SaveData has to report exactly that many bytes.
  std::vector<uint8_t> buffer(tree.Effects().GetDataSize());
  EXPECT_EQ(buffer.size(), 6156u + 1u);
  EXPECT_EQ(tree.Effects().SaveData(buffer.data()), buffer.size());
}

TEST(EffectsManTest, AllHandlesInUseRefuseAnotherAndADestroyedOneIsFreeFromTheNextLogicalUpdate) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  // A create takes the lowest free handle, so on an empty table the loop index is the handle
  // expected. Once 0 to 255 are taken, the next create gives -1.
  for (int32_t i = 0; i < EffectsMan::kMaxEffects; ++i)
    ASSERT_EQ(effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite), i);
  EXPECT_EQ(effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite), -1);
  effects.DestroyParticleEffect(17);
  // The count drops from 256 to 255 at once, although the handle itself cannot be given out yet.
  // The count therefore does not tell whether a create will succeed.
  EXPECT_EQ(effects.GetLogicalBlock().m_ParticleEffectCount, 255);
  EXPECT_EQ(effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite), -1);  // marked until the next update
  tree.Tasks().GraphicalUpdate(1.0f);
  EXPECT_EQ(effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite), -1);  // a frame does not free it
  tree.Tick(false);
  EXPECT_EQ(effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite), 17);

  QebAssertCapture capture;
  // A create that fails returns -1, and destroying -1 is accepted without an assert, so a caller
  // may pass on a failed handle unchecked.
  effects.DestroyParticleEffect(-1);
  EXPECT_EQ(capture.Count(), 0u);
  // Handle 30 is freed so that it is the only one on offer when the unknown name is tried. A
  // create that took the handle before finding the name missing, and did not give it back, would
  // make the last create return -1.
  effects.DestroyParticleEffect(30);
  tree.Tick(false);
  EXPECT_EQ(effects.CreateParticleEffect("NoSuchEffect", 3, kEffectsManWhite), -1);
  EXPECT_TRUE(capture.HasExpression("bOK"));
  EXPECT_EQ(effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite), 30);  // the failed one stays free
}

TEST(EffectsManTest, DestroyingMoreThanWereCreatedIsReported) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  // The block is saved while its count is 0 and put back after the create. That brings the count
  // out of step with the live effect, and the destroy then takes it from 0 to -1.
  std::vector<uint8_t> before(effects.GetDataSize());
  effects.SaveData(before.data());
  const int32_t h = effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite);
  effects.RestoreData(before.data());  // the count says 0 while the effect lives
  QebAssertCapture capture;
  effects.DestroyParticleEffect(h);
  EXPECT_EQ(effects.GetLogicalBlock().m_ParticleEffectCount, -1);
  EXPECT_TRUE(capture.HasExpression(
      "(m_Ld.m_ParticleEffectCount>=0) && \"Too many particle effects have been destroyed compared with how many "
      "have been created\""));
}

TEST(EffectsManTest, EveryOperationRefusesAHandleOutsideTheTable) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  const float v3[3] = {1.0f, 2.0f, 3.0f};
  // The values -2 and 256 lie just beyond what is accepted: 0 to 255 are handles and -1 stands for
  // no effect.
  for (const int32_t h : {-2, 256, 1000}) {
    QebAssertCapture capture;
    effects.StartParticleEffect(h, true);
    effects.StopParticleEffect(h, true);
    effects.DestroyParticleEffect(h);
    effects.FollowTrackable(h, 0, 0, true);
    effects.SetPosition(h, v3);
    effects.SetRotation(h, v3);
    effects.SetEmittersEnabled(h, true);
    effects.SetWindVector(h, v3);
    effects.SetWindLimits(h, 1.0f, 1.0f);
    EXPECT_EQ(effects.SetEmitterEdges(h, 1), -1);
    effects.ApplyWind(h);
    EXPECT_FALSE(effects.IsParticleEffectAlive(h));
    EXPECT_FALSE(effects.HaveAllEmittersFilled(h));
    effects.DiscardParticleEffect(h);
    // One assert for each of the fourteen calls above, so no call let the handle through in
    // silence and none reported it twice.
    EXPECT_EQ(capture.Count(), 14u) << h;
    EXPECT_TRUE(capture.HasExpression("0 && \"Invalid Particle Handle\""));
    // A refused call must also leave nothing behind for the next update: no queued command, no
    // follow and no discard.
    EXPECT_EQ(effects.GetQueuedCount(), 0u);
    EXPECT_EQ(effects.GetLogicalBlock().m_FollowCount, 0);
    EXPECT_EQ(effects.GetLogicalBlock().m_DiscardCount, 0);
  }
  // These calls stay silent. For the first three -1 is the harmless "no effect" value, while
  // ExcludeFromSnapshot raises nothing even for 300, which is outside the table.
  QebAssertCapture capture;
  effects.StartParticleEffect(-1, true);
  effects.DiscardParticleEffect(-1);
  effects.SetWindVector(-1, v3);
  effects.ExcludeFromSnapshot(300);
  EXPECT_EQ(capture.Count(), 0u);
}

TEST(EffectsManTest, ADiscardedEffectIsDestroyedOnlyOnceInactiveAndPastItsDelay) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  const int32_t h = effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite);
  effects.StartParticleEffect(h, true);
  tree.Tick(true);
  effects.DiscardParticleEffect(h);
  // The expiry is an absolute logical time, the moment of the discard plus 5 seconds, and not a
  // countdown.
  const float fExpiry = tree.Tasks().GetLogicalTime() + 5.0f;
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardTimes[0], fExpiry);
  // At 60 ticks a second, 400 ticks are about 6.7 s, well past the 5 s expiry. Only the fact that
  // the effect is still active can be keeping it.
  for (int i = 0; i < 400; ++i) tree.Tick(true);  // still active: kept
  EXPECT_TRUE(effects.GetEffect(h)->IsFlagSet(BaseParticleEffect::kFlag_Initialised));
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardCount, 1);

  const int32_t g = effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite);
  effects.DiscardParticleEffect(g);
  const float fExpiryG = tree.Tasks().GetLogicalTime() + 5.0f;
  // The expiry of h has long passed, so being stopped is all that still holds back its
  // destruction. With g the opposite holds: it is inactive from the start and waits for the time
  // alone.
  effects.StopParticleEffect(h, true);
  // g was never started: it goes on the first update whose time exceeds
  // its expiry, not before.
  while (tree.Tasks().GetLogicalTime() + TaskMan::kLogicStep <= fExpiryG) {
    tree.Tick(true);
    ASSERT_TRUE(effects.GetEffect(g)->IsFlagSet(BaseParticleEffect::kFlag_Initialised));
  }
  // The loop ended because one more step would pass the expiry, so this tick is the first one
  // allowed to destroy g.
  tree.Tick(true);
  EXPECT_FALSE(effects.GetEffect(g)->IsFlagSet(BaseParticleEffect::kFlag_Initialised));
  EXPECT_FALSE(effects.GetEffect(h)->IsFlagSet(BaseParticleEffect::kFlag_Initialised));
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardCount, 0);
  // An emptied entry goes back to -1, the value it had in a new block, so no old handle lingers in
  // the list.
  EXPECT_EQ(effects.GetLogicalBlock().m_DiscardHandles[0], -1);
  EXPECT_EQ(effects.GetLogicalBlock().m_ParticleEffectCount, 0);
}

TEST(EffectsManTest, AFollowedEffectTakesItsTrackablesPositionAndOffset) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  QebPtr<effectstest::FollowedEntity> pEntity(new effectstest::FollowedEntity);
  pEntity->m_Pos[0] = 10.0f;
  pEntity->m_Pos[1] = 20.0f;
  // A quarter turn makes the sine 1 and the cosine nearly 0, so a turned offset is easy to tell
  // from an unturned one.
  pEntity->m_Rot[2] = 1.5707964f;
  struct Case {
    float fOffX, fOffY;
    bool bRotate;
    float fX, fY, fRotZ;
  };
  // c = cos(pi/2) ~ 0, s = 1: (c*Ox - s*Oy + Px, c*Oy + s*Ox + Py).
  const Case kCases[] = {{0.0f, 0.0f, true, 10.0f, 20.0f, 0.0f},
                         {3.0f, 4.0f, false, 13.0f, 24.0f, 0.0f},
                         {3.0f, 4.0f, true, 6.0f, 23.0f, 1.5707964f}};
  // In the third case the quarter turn takes the offset (3, 4) to (-4, 3), and adding (10, 20)
  // gives (6, 23). The second case adds the same offset unturned and gets (13, 24). The first
  // shows that a zero offset leaves the rotation at 0 even though bRotate is true.
  for (const Case& c : kCases) {
    const int32_t h = effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite);
    effects.StartParticleEffect(h, true);
    // This tick runs the queued start, so the follow is given to an effect that has already
    // started.
    tree.Tick(false);
    pEntity->m_Off[0] = c.fOffX;
    pEntity->m_Off[1] = c.fOffY;
    effects.FollowTrackable(h, static_cast<int32_t>(pEntity->GetHandle()), 7, c.bRotate);
    // The flag is clear right after the call, without waiting for an update.
    EXPECT_FALSE(effects.GetEffect(h)->IsFlagSet(BaseParticleEffect::kFlag_Followable));
    tree.Tick(false);
    const BaseParticleEffect::LogicalBlock& ld = effects.GetEffect(h)->GetLogicalBlock();
    EXPECT_NEAR(ld.m_Position[0], c.fX, 1e-5f) << c.fOffX << c.bRotate;
    EXPECT_NEAR(ld.m_Position[1], c.fY, 1e-5f);
    EXPECT_EQ(ld.m_Position[2], 0.0f);
    EXPECT_EQ(ld.m_Rotation[2], c.fRotZ);
    const EffectsMan::FollowInfo& info = effects.GetLogicalBlock().m_FollowInfo[h];
    EXPECT_EQ(info.m_Trackable[1], 7);
    EXPECT_EQ(info.m_RotateOffset, c.bRotate ? 1 : 0);
    // A stop ends the follow at the next update, as the count shows. The destroy then needs a tick
    // of its own before the handle is free, so each case begins with an empty table.
    effects.StopParticleEffect(h, false);
    tree.Tick(false);
    EXPECT_EQ(effects.GetLogicalBlock().m_FollowCount, 0);
    effects.DestroyParticleEffect(h);
    tree.Tick(false);
  }
}

// A logical follow keeps the source's own index in the block, never the
// object's trackable handle, and finds the object through the source's
// resolver at every update.
effectstest::FollowedEntity* g_pResolvedEntity = nullptr;
uint32_t g_uResolvedIndex = 0;
// The function receives nothing but an index, so the object and the index it answers to are kept
// in globals. Changing g_uResolvedIndex makes the lookup fail while the entity itself lives on.
Trackable* ResolveTestEntity(uint32_t uIndex) { return uIndex == g_uResolvedIndex ? g_pResolvedEntity : nullptr; }

TEST(EffectsManTest, ALogicalFollowFindsItsObjectThroughTheSourceAndKeepsOnlyTheIndex) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  QebPtr<effectstest::FollowedEntity> pEntity(new effectstest::FollowedEntity);
  pEntity->m_Pos[0] = 10.0f;
  pEntity->m_Pos[1] = 20.0f;
  pEntity->m_Off[0] = 1.0f;
  g_pResolvedEntity = pEntity.Get();
  g_uResolvedIndex = 0x0503;
  // The resolver is set through a static call and belongs to no tree, so it would outlast this
  // test; the last lines set it back to null.
  EffectsMan::SetFollowResolver(EffectsMan::kFollowSource_Payload, &ResolveTestEntity);
  const int32_t h = effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite);
  effects.StartParticleEffect(h, true);
  effects.FollowLogical(h, EffectsMan::kFollowSource_Payload, 0x0503, 0, false);
  tree.Tick(false);  // the start; followed from the next update on
  tree.Tick(false);
  const EffectsMan::FollowInfo& info = effects.GetLogicalBlock().m_FollowInfo[h];
  EXPECT_EQ(info.m_Trackable[0], 0x0503);
  EXPECT_EQ(info.m_Source, EffectsMan::kFollowSource_Payload);
  // The entity stands at 10 and its offset is 1, which is added unturned because the follow was
  // given without rotation.
  EXPECT_EQ(effects.GetEffect(h)->GetLogicalBlock().m_Position[0], 11.0f);
  EXPECT_EQ(effects.GetEffect(h)->GetLogicalBlock().m_Position[1], 20.0f);

  // The object moves: the effect goes with it. Once the index names nothing
  // (or the source has no resolver) the effect stays where it was.
  pEntity->m_Pos[0] = 30.0f;
  tree.Tick(false);
  EXPECT_EQ(effects.GetEffect(h)->GetLogicalBlock().m_Position[0], 31.0f);
  g_uResolvedIndex = 0x0504;
  // The entity is moved while the lookup fails. Without the move, an effect that still followed
  // would look the same as one that stayed put.
  pEntity->m_Pos[0] = 50.0f;
  tree.Tick(false);
  EXPECT_EQ(effects.GetEffect(h)->GetLogicalBlock().m_Position[0], 31.0f);
  g_uResolvedIndex = 0x0503;
  // The index is right again but the source has no resolver, which is the second way of losing the
  // object; the result has to be the same.
  EffectsMan::SetFollowResolver(EffectsMan::kFollowSource_Payload, nullptr);
  tree.Tick(false);
  EXPECT_EQ(effects.GetEffect(h)->GetLogicalBlock().m_Position[0], 31.0f);
  // A failed lookup does not cancel the follow. Once the resolver is back, the effect jumps to 50
  // + 1 = 51 with no new call to FollowLogical.
  EffectsMan::SetFollowResolver(EffectsMan::kFollowSource_Payload, &ResolveTestEntity);
  tree.Tick(false);
  EXPECT_EQ(effects.GetEffect(h)->GetLogicalBlock().m_Position[0], 51.0f);

  // A bad reference is refused; a restored block whose followed handle
  // names an unknown source is refused whole.
  {
    QebAssertCapture capture;
    effects.FollowLogical(h, static_cast<EffectsMan::FollowSource>(9), 1, 0, false);
    effects.FollowLogical(h, EffectsMan::kFollowSource_Payload, -4, 0, false);
    EXPECT_EQ(capture.Count(), 2u);
    // The refused calls leave the earlier follow in place instead of clearing it or writing half
    // of the new one.
    EXPECT_EQ(effects.GetLogicalBlock().m_FollowInfo[h].m_Trackable[0], 0x0503);
  }
  std::vector<uint8_t> buffer(effects.GetDataSize());
  effects.SaveData(buffer.data());
  // The block lies at the front of the saved data, so it can be copied out, altered and copied
  // back. Using memcpy avoids reading the byte buffer through a struct pointer, which could break
  // alignment and aliasing rules.
  EffectsMan::LogicalBlock bad;
  std::memcpy(&bad, buffer.data(), sizeof(bad));
  bad.m_FollowInfo[h].m_Source = EffectsMan::kNumFollowSources;
  std::memcpy(buffer.data(), &bad, sizeof(bad));
  QebAssertCapture capture;
  effects.RestoreData(buffer.data());
  EXPECT_TRUE(capture.HasExpression("IsBlockValid(incoming)"));
  // The source before the restore is still there, so the block was checked before anything was
  // copied over the live one.
  EXPECT_EQ(effects.GetLogicalBlock().m_FollowInfo[h].m_Source, EffectsMan::kFollowSource_Payload);
  EffectsMan::SetFollowResolver(EffectsMan::kFollowSource_Payload, nullptr);
  g_pResolvedEntity = nullptr;
}

TEST(EffectsManTest, QueuedCommandsRunInOrderAndADestroyRemovesOnlyTheFirst) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  const int32_t h = effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite);
  const float afFirst[2] = {1.0f, 1.0f}, afSecond[2] = {2.0f, 2.0f};
  effects.StartParticleEffectAt(h, afFirst, true);
  effects.StartParticleEffectAt(h, afSecond, true);
  // Both starts run in this one tick, in the order they were given, so the position of the second,
  // 2, is the one that remains.
  tree.Tick(false);
  EXPECT_EQ(effects.GetEffect(h)->GetLogicalBlock().m_Position[0], 2.0f);
  EXPECT_EQ(effects.GetQueuedCount(), 0u);

  effects.StartParticleEffectAt(h, afFirst, true);
  effects.StartParticleEffectAt(h, afSecond, true);
  EXPECT_EQ(effects.GetQueuedCount(), 2u);
  effects.DestroyParticleEffect(h);
  EXPECT_EQ(effects.GetQueuedCount(), 1u);
}

TEST(EffectsManTest, TransientSpawnsAreDroppedInASimulationOrWithEverySlotBusy) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  // The flag stays set through both the spawn and the tick. It is static, so it has to be cleared
  // before the second half of the test, which expects spawns to work.
  Property::SetSimulationUpdate(true);
  effects.SpawnTransientParticle("Boom", 5, kEffectsManOrigin, kEffectsManWhite);
  tree.Tick(false);
  Property::SetSimulationUpdate(false);
  EXPECT_EQ(effects.CountBusyTransients(), 0);

  // Each call returns 0, also for the spawns that will find no slot, so the return value does not
  // tell a caller whether the particle will appear. The number that got a slot is read from the
  // busy count after the tick.
  for (int i = 0; i < 130; ++i)
    EXPECT_EQ(effects.SpawnTransientParticleById(ParticleMan::HashName("Boom"), 5, kEffectsManOrigin,
                                                 kEffectsManWhite),
              0);
  effects.SpawnTransientParticle("NoSuchEffect", 5, kEffectsManOrigin, kEffectsManWhite);
  tree.Tick(false);
  EXPECT_EQ(effects.CountBusyTransients(), EffectsMan::kMaxTransients);
  EXPECT_EQ(effects.GetTransient(0)->GetLayer(), 5);
  // Without a particle library a transient has nothing to play: its first
  // frame frees it.
  tree.Tasks().GraphicalUpdate(1.0f);
  EXPECT_EQ(effects.CountBusyTransients(), 0);
}

TEST(EffectsManTest, AStopAllCommandReleasesTransientsOnlyIfAFrameSeesIt) {
  // Declared before the tree, so it is destroyed after it: the library is still installed while
  // the tree lets go of its effects and their emitters.
  effectstest::ScopedLibrary library;
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  effects.SpawnTransientParticle("Boom", 5, kEffectsManOrigin, kEffectsManWhite);
  tree.Tick(true);
  ASSERT_EQ(effects.CountBusyTransients(), 1);  // waiting for its 0.25 s delay
  ASSERT_EQ(library.m_Library.m_Emitters.size(), 1u);
  EXPECT_FALSE(library.m_Library.m_Emitters[0]->m_bEmitting);
  effects.StopAllTransientParticles();
  tree.Tick(false);  // the logical update empties the queue first
  EXPECT_EQ(effects.CountBusyTransients(), 1);
  effects.StopAllTransientParticles();
  // A graphical pass is run directly, with no logical update between the command and the frame.
  // That is what lets the command reach the transient this time.
  tree.Tasks().GraphicalUpdate(tree.m_fTime);
  EXPECT_EQ(effects.CountBusyTransients(), 0);
  EXPECT_TRUE(library.m_Library.m_Emitters[0]->m_bFinished);
}

TEST(EffectsManTest, EmitterDelaysAreMillisecondsCountedInSeconds) {
  effectstest::ScopedLibrary library;
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  const float afColour[4] = {0.5f, 0.25f, 1.0f, 1.0f};
  const int32_t h = effects.CreateParticleEffect("Boom", 4, afColour);
  effects.StartParticleEffect(h, true);
  tree.Tick(true);
  ASSERT_EQ(library.m_Library.m_Emitters.size(), 1u);
  const effectstest::EmitterRecord& emitter = *library.m_Library.m_Emitters[0];
  EXPECT_EQ(emitter.m_Layer, 4);
  EXPECT_EQ(emitter.m_Colour[1], 0.25f);
  // The start ran in the tick above, so the current time is the base from which the emitter's
  // delay is counted.
  const float fStart = tree.m_fTime;
  EXPECT_NEAR(effects.GetEffect(h)->GetEmitterStartTime(0), fStart + 0.25f, 1e-5f);
  int iFrames = 0;
  // The limit of 100 frames makes an emitter that never starts fail the check below instead of
  // hanging the test.
  while (!emitter.m_bEmitting && iFrames < 100) {
    tree.Tick(true);
    ++iFrames;
  }
  EXPECT_EQ(iFrames, 15);  // 0.25 s at 60 frames a second
  EXPECT_TRUE(effects.IsParticleEffectAlive(h));
  effects.StopParticleEffect(h, false);
  tree.Tick(true);
  EXPECT_FALSE(emitter.m_bEmitting);
  effects.DestroyParticleEffect(h);
  tree.Tick(true);
  // The emitter object is gone by now. Its record can still be read because the library's list
  // shares ownership of it.
  EXPECT_TRUE(emitter.m_bDestroyed);
  EXPECT_EQ(effects.GetEffect(h)->GetEffectData(), nullptr);
}

TEST(EffectsManTest, ARestoredBlockWithOutOfRangeCountsIsRefusedWhole) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite);
  std::vector<uint8_t> buffer(effects.GetDataSize());
  effects.SaveData(buffer.data());
  EffectsMan::LogicalBlock bad;
  std::memcpy(&bad, buffer.data(), sizeof(bad));
  // The table has 256 records, so 257 is the smallest count that is too large, and a loop that
  // believed it would run past the end.
  bad.m_FollowCount = 257;
  std::memcpy(buffer.data(), &bad, sizeof(bad));
  QebAssertCapture capture;
  effects.RestoreData(buffer.data());
  EXPECT_EQ(effects.GetLogicalBlock().m_FollowCount, 0);
  EXPECT_EQ(effects.GetLogicalBlock().m_ParticleEffectCount, 1);
  EXPECT_EQ(capture.Count(), 1u);
}

// A command still waiting for the next update when a snapshot is restored
// came from the state being left: the tick after the restore is the one
// the restored state alone gives.
TEST(EffectsManTest, ARestoreDropsTheCommandsWaitingForTheNextUpdate) {
  EffectsTree tree(EffectsManCatalogue());
  EffectsMan& effects = tree.Effects();
  const int32_t h = effects.CreateParticleEffect("Smoke", 3, kEffectsManWhite);
  ASSERT_GE(h, 0);
  tree.Tick(false);
  // The snapshot is taken from the task manager, so the comparison covers the whole tree and not
  // only the effects block.
  const auto Save = [&tree] {
    std::vector<uint8_t> bytes(tree.Tasks().GetSavedSnapshotSize());
    tree.Tasks().SaveSnapshot(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
  };
  const std::vector<uint8_t> snapshot = Save();
  const auto Restore = [&] {
    return tree.Tasks().RestoreSnapshot(snapshot.data(), static_cast<uint32_t>(snapshot.size()));
  };
  // This first restore gives the reference: the state one tick after the snapshot with nothing
  // queued. The reference goes through a restore as well, so that both sides differ in the queued
  // command alone.
  ASSERT_TRUE(Restore());
  tree.Tick(false);
  const std::vector<uint8_t> restoredAlone = Save();
  effects.StartParticleEffectAt(h, kEffectsManOrigin, true);
  ASSERT_EQ(effects.GetQueuedCount(), 1u);
  ASSERT_TRUE(Restore());
  EXPECT_EQ(effects.GetQueuedCount(), 0u);
  tree.Tick(false);
  EXPECT_TRUE(Save() == restoredAlone) << "the tick after the restore ran a command from before it";
  // A command given after the restore runs as ever.
  effects.StartParticleEffectAt(h, kEffectsManOrigin, true);
  tree.Tick(false);
  // This keeps the equality above meaningful. If a start changed nothing in the snapshot, a
  // leftover command would go unnoticed there.
  EXPECT_FALSE(Save() == restoredAlone);
}

// The effect blocks of a run that draws every frame and of one that draws
// none are the same, tick by tick.
TEST(EffectsManTest, DrawnAndHeadlessRunsGiveTheSameBlocksEveryTick) {
  auto Run = [](bool bDraw) {
    // Both runs give their objects the same trackable handles.
    Trackable::ClearAll();
    EffectsTree tree(EffectsManCatalogue());
    EffectsMan& effects = tree.Effects();
    QebPtr<effectstest::FollowedEntity> pEntity(new effectstest::FollowedEntity);
    std::vector<std::vector<uint8_t>> blocks;
    for (int t = 0; t < 700; ++t) {
      pEntity->m_Pos[0] = static_cast<float>(t);
      if (t % 7 == 0) {
        // Here t is a multiple of 7, and even values give Boom while odd ones give Smoke: t = 7
        // makes a Smoke and t = 14 a Boom. At t = 21 the effect is also stopped right after its
        // start, since 21 divides by 3.
        const int32_t h = effects.CreateParticleEffect(t % 2 ? "Smoke" : "Boom", 3, kEffectsManWhite);
        effects.StartParticleEffect(h, true);
        effects.FollowTrackable(h, static_cast<int32_t>(pEntity->GetHandle()), 0, false);
        if (t % 3 == 0) effects.StopParticleEffect(h, true);
        effects.DiscardParticleEffect(h);
      }
      // The handle comes from the tick number alone, whether or not an effect holds it, so
      // destroys fall at uneven points in the effects' lives. For example, t = 264 names handle 8.
      if (t % 11 == 0) effects.DestroyParticleEffect(t % 256);
      tree.Tick(bDraw);
      std::vector<uint8_t> block(tree.Tasks().GetSnapshotSize());
      tree.Tasks().SaveSnapshot(block.data(), static_cast<uint32_t>(block.size()));
      blocks.push_back(std::move(block));
    }
    return blocks;
  };
  const auto drawn = Run(true);
  const auto headless = Run(false);
  ASSERT_EQ(drawn.size(), headless.size());
  // Comparing each tick stops the test at the first one where drawing changed the state, which an
  // end-of-run comparison could not name.
  for (size_t t = 0; t < drawn.size(); ++t) ASSERT_EQ(drawn[t], headless[t]) << "tick " << t;
}

}  // namespace
