/*
 * Checks the particle effect catalogue from its text form up to lookups by name and by hash. The
 * early tests hand text straight to ReadEffectList and BuildEffect, so that parsing, table limits
 * and delay conversion can be judged without the data folder. Later ones point the "particles"
 * alias at the real data folder, call Load, and compare the result with the emitter files and game
 * scripts on disk. A QebAssertCapture stands around calls that are expected to report something,
 * and is cleared between steps so that a report can be tied to the call that made it.
 */
#include "game/effects/ParticleMan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XResourceLog.h"
#include "tests/game/effects/EffectsTestSupport.h"

namespace {

TEST(ParticleManTest, NamesHashOverUnsignedBytesAndCaseCounts) {
  // h = 5381; h = h * 33 ^ c.
  uint32_t h = 5381u;
  // Multiplication binds tighter than the exclusive or, so each step is (h * 33) ^ c. The loop
  // variable must be unsigned: a signed 0xE9 would widen to 0xFFFFFFE9 and flip the upper bits as
  // well. For the single byte 0xE9 the sum is 5381 * 33 = 177573, and then 177573 ^ 233 = 177484.
  for (unsigned char c : std::string("Sparks")) h = h * 33u ^ c;
  EXPECT_EQ(ParticleMan::HashName("Sparks"), static_cast<int32_t>(h));
  EXPECT_NE(ParticleMan::HashName("Sparks"), ParticleMan::HashName("sparks"));
  // With no bytes to mix in, the starting value comes back unchanged.
  EXPECT_EQ(ParticleMan::HashName(""), 5381);
  // A byte above 127 counts as unsigned: 5381 * 33 ^ 0xE9.
  EXPECT_EQ(ParticleMan::HashName("\xE9"), static_cast<int32_t>((5381u * 33u) ^ 0xE9u));
}

// A line counts as a file only if it holds ".txt" and is no comment, and what follows the
// extension is dropped. Of the lines given, the comment, the blank ones and "not a file" add
// nothing, which leaves two.
TEST(ParticleManTest, TheListNamesEffectFilesCutAfterTheirExtension) {
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  pParticles->ReadEffectList("// a comment naming x.txt\r\nSparks.txt trailing words\n\n\r\n  Smoke.txt\nnot a file\n");
  ASSERT_EQ(pParticles->GetFileCount(), 2u);
  EXPECT_STREQ(pParticles->GetFileName(0), "Sparks.txt");
  EXPECT_STREQ(pParticles->GetFileName(1), "  Smoke.txt");  // leading spaces stay

  QebPtr<ParticleMan> pNone;
  pParticles = nullptr;
  pNone = new ParticleMan;
  // An empty line at the very start ends with no file listed at all, although the blank lines
  // between two names above were passed over.
  pNone->ReadEffectList("\nSparks.txt\n");
  EXPECT_EQ(pNone->GetFileCount(), 0u);
}

TEST(ParticleManTest, AnEffectIsFoundByItsNameWithoutTheExtension) {
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  QebAssertCapture capture;
  // A Delay line applies to the File line most recently read. Traced: 3 comes before any entry and
  // is dropped, spark.xml becomes entry 0 with 0.25 s, glow.xml entry 1 with 0.0019 s, and the
  // second spark.xml entry 2 with no delay of its own, so 0.
  pParticles->BuildEffect("Sparks.txt",
                          "Delay = 3\nFile = spark.xml\nName = Spark\nDelay = 0.25\nFile = glow.xml\nDelay = 0.0019\n"
                          "File = spark.xml\n");
  const ParticleMan::Effect* pEffect = pParticles->FindEffect("Sparks");
  ASSERT_NE(pEffect, nullptr);
  EXPECT_EQ(pParticles->FindEffect("Sparks.txt"), nullptr);
  EXPECT_EQ(pParticles->FindEffectByHash(ParticleMan::HashName("Sparks")), pEffect);
  ASSERT_EQ(pEffect->m_EntryCount, 3u);
  EXPECT_EQ(pEffect->m_Entries[0].m_DelayMs, 250);  // the delay before any entry has none to apply to
  // 0.0019 s is 1.9 ms, cut down to 1 and not rounded to 2.
  EXPECT_EQ(pEffect->m_Entries[1].m_DelayMs, 1);
  EXPECT_EQ(pEffect->m_Entries[2].m_DelayMs, 0);
  // The same emitter file twice: one definition, one index.
  EXPECT_EQ(pEffect->m_Entries[0].m_Definition, 0u);
  EXPECT_EQ(pEffect->m_Entries[1].m_Definition, 1u);
  EXPECT_EQ(pEffect->m_Entries[2].m_Definition, 0u);
  pParticles->BuildEffect("Other.txt", "File = glow.xml\n");
  // Definitions are shared between effects: glow.xml keeps the index 1 it got from "Sparks", and
  // the emitter count stays at 2.
  EXPECT_EQ(pParticles->FindEffect("Other")->m_Entries[0].m_Definition, 1u);
  EXPECT_EQ(pParticles->GetEmitterCount(), 2u);
  // No particle library: the files are looked for and, missing, reported.
  EXPECT_TRUE(capture.HasExpression("hRes==((HRESULT)0L) && \"Could not load in the XML file\""));
  EXPECT_EQ(pParticles->GetEmitterDefinition(1), nullptr);
  // Cleared here so that the range report checked below can only come from the call with index 2.
  // Index 1 is in range and gives null just because its file did not load, while index 2 equals
  // the count and is out of range.
  capture.Clear();
  EXPECT_EQ(pParticles->GetEmitterDefinition(2), nullptr);
  EXPECT_TRUE(capture.HasExpression("index<m_NumParticleEmitters"));
}

// Leading spaces do not make the line disappear: it still yields one entry, whose file cannot be
// loaded and is therefore reported.
TEST(ParticleManTest, AnIndentedKeyGivesANameThatBeginsWithTheEqualsSign) {
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  QebAssertCapture capture;
  pParticles->BuildEffect("A.txt", "  File = spark.xml\n");
  const ParticleMan::Effect* pEffect = pParticles->FindEffect("A");
  ASSERT_NE(pEffect, nullptr);
  EXPECT_EQ(pEffect->m_EntryCount, 1u);
  EXPECT_TRUE(capture.HasExpression("hRes==((HRESULT)0L) && \"Could not load in the XML file\""));
}

TEST(ParticleManTest, EveryTableRefusesWhatGoesPastItsEnd) {
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  QebAssertCapture capture;
  std::string strList;
  // Two names more than the table takes: E0 to E127 fill its 128 places, and E128 and E129 are
  // refused with a report.
  for (int i = 0; i < 130; ++i) strList += "E" + std::to_string(i) + ".txt\n";
  // A name too long for its buffer, which sets off the separate "n != -1" report.
  strList += std::string(300, 'x') + ".txt\n";
  pParticles->ReadEffectList(strList.c_str());
  EXPECT_EQ(pParticles->GetFileCount(), ParticleMan::kMaxFiles);
  EXPECT_STREQ(pParticles->GetFileName(127), "E127.txt");
  EXPECT_TRUE(capture.HasExpression("m_NumParticleFiles<MAX_PARTICLE_FILES"));
  EXPECT_TRUE(capture.HasExpression("n != -1"));

  // 26 entries, one with a name over 255 bytes: 24 are kept.
  std::string strEffect = "File = " + std::string(300, 'n') + "\nDelay = 9\n";
  // The overlong name before these is refused, and its "Delay = 9" finds no entry to apply to.
  // Then e0 to e23 fill the 24 places, and e24 and e25 set off the entry limit's report. Entry 0
  // is thus e0 with 0.5 s.
  for (int i = 0; i < 26; ++i) strEffect += "File = e" + std::to_string(i) + ".xml\nDelay = 0.5\n";
  capture.Clear();
  pParticles->BuildEffect("Big.txt", strEffect.c_str());
  const ParticleMan::Effect* pBig = pParticles->FindEffect("Big");
  ASSERT_NE(pBig, nullptr);
  EXPECT_EQ(pBig->m_EntryCount, ParticleMan::kMaxEntries);
  EXPECT_EQ(pBig->m_Entries[0].m_DelayMs, 500);  // the refused entry's delay went nowhere
  EXPECT_TRUE(capture.HasExpression("n != -1"));
  EXPECT_TRUE(capture.HasExpression("m_NumEntries<MAX_EMITTERS_PER_EFFECT"));

  // 513 distinct emitter files: the 513th is refused and its entry left out.
  capture.Clear();
  // The names run from d0 to d527. The emitters of "Big" already occupy places in the same table,
  // so these 528 new names are certain to run past its 512 places before the last effect is built.
  for (int f = 0; f < 22; ++f) {
    std::string strFile;
    for (int i = 0; i < 24; ++i) strFile += "File = d" + std::to_string(f * 24 + i) + ".xml\n";
    pParticles->BuildEffect(("F" + std::to_string(f) + ".txt").c_str(), strFile.c_str());
  }
  EXPECT_EQ(pParticles->GetEmitterCount(), ParticleMan::kMaxEmitters);
  EXPECT_TRUE(capture.HasExpression("m_NumParticleEmitters<MAX_PARTICLE_EMITTERS"));
  const ParticleMan::Effect* pLast = pParticles->FindEffect("F21");
  ASSERT_NE(pLast, nullptr);
  EXPECT_LT(pLast->m_EntryCount, 24u);
  // An entry whose definition was refused must not stay behind with an index outside the table.
  for (uint32_t i = 0; i < pLast->m_EntryCount; ++i) EXPECT_LT(pLast->m_Entries[i].m_Definition, 512u);
}

TEST(ParticleManTest, DelaysAreWholeMillisecondsTruncated) {
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  struct Case {
    const char* pszDelay;
    int32_t iMs;
  };
  // Text that is no number and a negative delay both give 0. The huge value is held at 86400000
  // ms, which is 24 hours, so the conversion cannot overflow the 32-bit field.
  const Case kCases[] = {{"0.25", 250}, {"0.0019", 1}, {"1", 1000}, {"x", 0}, {"-2", 0}, {"1e30", 86400000}};
  int n = 0;
  for (const Case& c : kCases) {
    // A new effect name for each case, D0, D1 and so on, so that a lookup cannot return the effect
    // of an earlier case. The lookup below cuts the last four characters, ".txt", off again.
    const std::string strName = "D" + std::to_string(n++) + ".txt";
    pParticles->BuildEffect(strName.c_str(), (std::string("File = a.xml\nDelay = ") + c.pszDelay + "\n").c_str());
    const ParticleMan::Effect* pEffect = pParticles->FindEffect(strName.substr(0, strName.size() - 4).c_str());
    ASSERT_NE(pEffect, nullptr);
    EXPECT_EQ(pEffect->m_Entries[0].m_DelayMs, c.iMs) << c.pszDelay;
  }
}

TEST(ParticleManTest, SwitchingTheRateTwiceToOneValueChangesNothingTheSecondTime) {
  effectstest::ScopedLibrary library;
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  pParticles->BuildEffect("A.txt", "File = a.xml\nFile = b.xml\n");
  // Emitter files are asked for through the "particles" alias, in the order of their File lines.
  ASSERT_EQ(library.m_Library.m_Loaded, (std::vector<std::string>{"particles:/a.xml", "particles:/b.xml"}));
  ASSERT_NE(pParticles->GetEmitterDefinition(1), nullptr);
  // Taken as a baseline, because loading itself writes the rate once to each of the two
  // definitions. The first switch to 0.3 then adds two writes, and repeating the same value adds
  // none.
  const uint32_t uLoadWrites = library.m_Library.m_uRateWrites;  // each definition takes the rate once
  EXPECT_EQ(uLoadWrites, 2u);
  pParticles->SetRateModifier(0.3f);
  EXPECT_EQ(library.m_Library.m_uRateWrites, uLoadWrites + 2u);
  pParticles->SetRateModifier(0.3f);
  EXPECT_EQ(library.m_Library.m_uRateWrites, uLoadWrites + 2u);
  EXPECT_EQ(pParticles->GetRateModifier(), 0.3f);
}

// The source folder comes from the environment, with the working directory as fallback. The result
// ends in a slash, so callers can append a subfolder directly.
std::string ParticleFolder() {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  return std::string(pszSource != nullptr ? pszSource : ".") + "/data/Particles/";
}

// The game's particle catalogue, loaded from the data folder's effects.
QebPtr<ParticleMan> LoadTheGamesCatalogue(const std::string& strFolder) {
  QebPtr<ParticleMan> pParticles(new ParticleMan);
  IXStorage* pFiles = QebGetDefaultFileSystem();
  // An earlier alias of this name is taken away first, so that the name resolves to the folder
  // given here. Both steps must come before Load, which reads through the alias.
  pFiles->RemoveAlias("particles");
  pFiles->AddAlias("particles", strFolder.c_str(), nullptr);
  pParticles->Load();
  return pParticles;
}

// The game's own catalogue (data/Particles): every effect the payloads and
// the creatures name is there with its emitters, every emitter file it
// names loads (a missing one is reported), and each emitter file is an
// object archive whose root is an emitter definition.
TEST(ParticleManTest, TheGamesCatalogueHoldsTheTrailAndCreatureEffectsWithTheirEmitterFiles) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  const std::string strFolder = std::string(pszSource != nullptr ? pszSource : ".") + "/data/Particles/";
  QebAssertCapture capture;
  QebPtr<ParticleMan> pParticles = LoadTheGamesCatalogue(strFolder);
  // Loading must raise no report. On failure the first one is printed, which normally names the
  // cause.
  EXPECT_EQ(capture.Count(), 0u) << (capture.Count() ? capture.Records()[0].strReport : "");
  struct Expected {
    const char* pszName;
    uint32_t uEmitters;
  };
  for (const Expected& e : {Expected{"Trail_Smoke", 2}, Expected{"PFX_LandSmall", 1}, Expected{"PFX_Skid", 1},
                            Expected{"PFX_TeleportOut", 2},
                            Expected{"Explosion_Medium", 5}, Expected{"Explosion_Crate", 3}, Expected{"Mine_Dud", 2}}) {
    const ParticleMan::Effect* pEffect = pParticles->FindEffect(e.pszName);
    ASSERT_NE(pEffect, nullptr) << e.pszName;
    EXPECT_EQ(pEffect->m_EntryCount, e.uEmitters) << e.pszName;
  }
  // Every effect a script of the game names by a particle or effect key
  // (crates and their spawn, equipment with its trails, shells, impacts and
  // placings, explosions, creatures) is in the catalogue.
  const std::regex named("([A-Za-z]*(?:Particle|Effect|PFX)[A-Za-z]*) = \"([^\"]+)\";");
  size_t uNamed = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(pszSource != nullptr ? pszSource : ".") + "/data/Scripts")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Group 1 is the key and group 2 the quoted value: TrailEffect = "Trail_Smoke"; gives the key
    // TrailEffect and the effect Trail_Smoke. Empty values do not match, so a key left blank is
    // not looked up.
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), named); it != std::sregex_iterator(); ++it) {
      ++uNamed;
      EXPECT_NE(pParticles->FindEffect((*it)[2].str().c_str()), nullptr)
          << entry.path().filename() << " names the effect " << (*it)[2] << " (" << (*it)[1] << ")";
    }
  }
  // Guards against an empty pass: if the pattern or the script folder stopped matching, the loop
  // above would check nothing and still succeed.
  EXPECT_GE(uNamed, 40u);
  EXPECT_GE(pParticles->GetEmitterCount(), 6u);
  const std::vector<std::string> kEmitterClasses = {"XBasicEmitter", "XMissileTrailEmitter", "XParticleEmitter",
                                                    "XRainEmitter", "XSnowEmitter"};
  uint32_t uFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(strFolder + "Emitters")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const size_t uObjects = s.find("<qebObjects>");
    ASSERT_NE(uObjects, std::string::npos) << entry.path();
    // Searching from one past the '<' of "<qebObjects>" finds the next element, which is the
    // archive's root object. Its class name runs up to the first space, so <XBasicEmitter
    // id='id-0'> gives XBasicEmitter.
    const size_t uOpen = s.find('<', uObjects + 1);
    const std::string strClass = s.substr(uOpen + 1, s.find(' ', uOpen) - uOpen - 1);
    EXPECT_NE(std::find(kEmitterClasses.begin(), kEmitterClasses.end(), strClass), kEmitterClasses.end())
        << entry.path();
    EXPECT_NE(s.find("</" + strClass + ">"), std::string::npos) << entry.path();
    ++uFiles;
  }
  // Equal counts mean that the folder holds no emitter file beyond those the effects name.
  EXPECT_EQ(uFiles, pParticles->GetEmitterCount());
}

// While the resource log is on, each effect asked for, by name or by hash,
// is listed under "particles": found by its name, or missing by the name
// asked for or, asked by hash, as "hash <n>"; with the log off nothing is.
TEST(ParticleManTest, TheResourceLogListsEachEffectAskedForFoundOrMissing) {
  QebAssertCapture capture;
  QebPtr<ParticleMan> pParticles = LoadTheGamesCatalogue(ParticleFolder());
  // The log is shared by the whole process, so it is stopped first in case it is already running.
  XResourceLog::Stop();
  EXPECT_NE(pParticles->FindEffect("Trail_Smoke"), nullptr);
  EXPECT_EQ(XResourceLog::Text().find("Trail_Smoke"), std::string::npos) << "nothing is listed with the log off";
  XResourceLog::Start();
  EXPECT_NE(pParticles->FindEffect("Explosion_Medium"), nullptr);
  EXPECT_NE(pParticles->FindEffectByHash(ParticleMan::HashName("Trail_Smoke")), nullptr);
  EXPECT_EQ(pParticles->FindEffect("No_Such_Effect"), nullptr);
  EXPECT_EQ(pParticles->FindEffectByHash(12345), nullptr);
  // The text is copied while the log still runs, and the checks then work on the copy.
  const std::string strText = XResourceLog::Text();
  XResourceLog::Stop();
  // A found effect is listed under its own name even when asked for by hash, since the name is
  // known by then. The line break added to each expected line makes sure the entry ends there and
  // is not just the start of a longer one.
  for (const char* pszLine : {"particles found Effect 1 0 Explosion_Medium", "particles found Effect 1 0 Trail_Smoke",
                              "particles missing Effect 1 1 No_Such_Effect", "particles missing Effect 1 1 hash 12345"})
    EXPECT_NE(strText.find(std::string(pszLine) + "\n"), std::string::npos) << pszLine << " in\n" << strText;
}

}  // namespace
