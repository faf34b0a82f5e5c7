// The effects' particle definitions on the engine's particle library: a
// definition read from an effect file takes its slot, and emptying the
// library at shutdown lets every definition go (its last holder), so none
// is left for a static destructor after the engine's container classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "game/effects/SpxEmitterLibrary.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

namespace {

TEST(SpxEmitterLibraryTest, ADefinitionReadTakesItsSlotAndEmptyingTheLibraryLetsItGo) {
  StartParticleLibraryOnce();
  const char* const kFile = "SpxEmitterLibraryTest.effect.xml";
  std::ofstream(kFile) << "<?xml version='1.0' ?>\n<qebArchive>\n  <qebObjects>\n"
                          "    <XBasicEmitter id='id-0'>\n"
                          "      <Name>Smoke</Name>\n      <MaxParticles>40</MaxParticles>\n"
                          "      <InitialEnergy>2</InitialEnergy>\n      <LifeSpan>-1</LifeSpan>\n"
                          "    </XBasicEmitter>\n  </qebObjects>\n</qebArchive>\n";
  SpxEmitterLibrary library;
  ASSERT_TRUE(library.LoadDefinition(kFile, 3));
  std::remove(kFile);
  EXPECT_EQ(library.GetDefinitionCount(), 1u);
  EXPECT_EQ(library.GetDefinition(0), nullptr);
  QebPtr<XParticleEmitter> pHeld = library.GetDefinition(3);
  ASSERT_NE(pHeld, nullptr);
  EXPECT_EQ(pHeld->GetRefCount(), 2u) << "the library and this test hold it";

  library.Clear();
  EXPECT_EQ(library.GetDefinitionCount(), 0u);
  EXPECT_EQ(library.GetDefinition(3), nullptr);
  EXPECT_EQ(pHeld->GetRefCount(), 1u) << "the library let its definition go";
  EXPECT_EQ(library.GetShaderGroupCount(), 0u);
}

// A file that is no emitter definition takes no slot.
TEST(SpxEmitterLibraryTest, AFileThatCannotBeReadTakesNoSlot) {
  StartParticleLibraryOnce();
  QebAssertCapture capture;
  SpxEmitterLibrary library;
  EXPECT_FALSE(library.LoadDefinition("SpxEmitterLibraryTest.missing.xml", 0));
  EXPECT_FALSE(library.LoadDefinition(nullptr, 0));
  EXPECT_EQ(library.GetDefinitionCount(), 0u);
}

}  // namespace
