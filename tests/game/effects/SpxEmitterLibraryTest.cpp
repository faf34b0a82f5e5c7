// The effects' particle definitions on the engine's particle library: a
// definition read from an effect file takes its slot, and emptying the
// library at shutdown lets every definition go (its last holder), so none
// is left for a static destructor after the engine's container classes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "game/effects/SpxEmitterLibrary.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

namespace {

// The engine's class manager, which reading an effect file needs, stays
// started for the rest of a process (the other effects tests run on a test
// library of their own): the checks run in a child process, whose exit code
// names the first that failed.
int ReadAndEmptyInAChild() {
  StartParticleLibraryOnce();
  const char* const kFile = "SpxEmitterLibraryTest.effect.xml";
  std::ofstream(kFile) << "<?xml version='1.0' ?>\n<qebArchive>\n  <qebObjects>\n"
                          "    <XBasicEmitter id='id-0'>\n"
                          "      <Name>Smoke</Name>\n      <MaxParticles>40</MaxParticles>\n"
                          "      <InitialEnergy>2</InitialEnergy>\n      <LifeSpan>-1</LifeSpan>\n"
                          "    </XBasicEmitter>\n  </qebObjects>\n</qebArchive>\n";
  SpxEmitterLibrary library;
  const bool bLoaded = library.LoadDefinition(kFile, 3);
  std::remove(kFile);
  if (!bLoaded) return 10;
  if (library.GetDefinitionCount() != 1u || library.GetDefinition(0) != nullptr) return 11;
  QebPtr<XParticleEmitter> pHeld = library.GetDefinition(3);
  if (!pHeld || pHeld->GetRefCount() != 2u) return 12;  // the library and this test hold it
  library.Clear();
  if (library.GetDefinitionCount() != 0u || library.GetDefinition(3) != nullptr) return 13;
  if (pHeld->GetRefCount() != 1u) return 14;  // the library let its definition go
  if (library.GetShaderGroupCount() != 0u) return 15;
  return 0;
}

TEST(SpxEmitterLibraryTest, ADefinitionReadTakesItsSlotAndEmptyingTheLibraryLetsItGo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(ReadAndEmptyInAChild()), ::testing::ExitedWithCode(0), "")
      << "10: not read, 11: wrong slot, 12: not held, 13: not emptied, 14: not let go, 15: shaders kept";
}

// A file that is no emitter definition takes no slot.
TEST(SpxEmitterLibraryTest, AFileThatCannotBeReadTakesNoSlot) {
  QebAssertCapture capture;
  SpxEmitterLibrary library;
  EXPECT_FALSE(library.LoadDefinition("SpxEmitterLibraryTest.missing.xml", 0));
  EXPECT_FALSE(library.LoadDefinition(nullptr, 0));
  EXPECT_EQ(library.GetDefinitionCount(), 0u);
}

}  // namespace
