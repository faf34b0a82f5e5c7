/*
 * Drives the script system from outside: tests assemble small chunks, load them, start fibres and
 * step time with Update, then read the fibres' statics, the store and the spool. Many of the
 * chunks are the run counter, whose static 0 tells how often its fibre has run. Chunks loaded by
 * name alone come from g_Files through OpenFromMemory, which the fixture installs for each test.
 * The save and load tests compare whole byte images of the state.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "qeb/qebscript/Chunk.h"
#include "qeb/qebscript/ScriptSystem.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/qebscript/Store.h"
#include "qeb/qebscript/Vmach.h"
#include "qeb/stream/XMemoryStream.h"
#include "sys/base/SysByteOrder.h"
#include "tests/qeb/qebscript/ScriptFixture.h"

using QebScript::NameKey;
using QebScript::Value;
using QebScript::Vmach;
using namespace QebScriptTest;
using V = Vmach;

namespace {

// About 0.0167 s. The delay tests count in these steps: 0.04 s is more than two of them and less
// than three.
constexpr float kTick = 1.0f / 60.0f;

// Chunk files served from memory, with a count of opens.
std::map<std::string, std::vector<uint8_t>> g_Files;
int g_nOpens = 0;

HRESULT OpenFromMemory(const char* pszPath, StreamReader& reader) {
  auto it = g_Files.find(pszPath);
  if (it == g_Files.end()) return E_FAIL;
  // Counted only once the name is found, so a failed open does not look like a read.
  ++g_nOpens;
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(it->second.data(), uint32_t(it->second.size()));
  HRESULT hr = reader.Attach(pStream);
  pStream->Release();
  return hr;
}

// A counter loop: static 0 counts the runs, then the fibre yields.
ChunkAssembler Counter() { return ChunkAssembler::RunCounter(); }

// Starts a fibre of the named script through NativeExec, then yields for
// ever.
ChunkAssembler Spawner(const char* pszChild) {
  ChunkAssembler a;
  uint32_t exec = a.Import("NativeExec");
  a.PushText(pszChild);
  a.Op(V::kOp_PushU0);
  a.Global(V::kOp_Trap, exec);
  a.Op(V::kOp_PopSsr, 0);  // the new fibre's identifier
  a.Static(ValueSpec::Uint(0));
  // The label stands behind the trap, so the child is started once and later runs only yield.
  auto top = a.NewLabel();
  a.Bind(top);
  a.Op(V::kOp_Yield);
  a.Branch(V::kOp_Bru, top);
  return a;
}

// The fibre must be alive, since the result of FindVmach is used without a test.
uint32_t Runs(uint32_t uFibre) { return QebScript::FindVmach(uFibre)->GetStatic(0).RawUint(); }

class ScriptSystemTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    g_Files.clear();
    g_nOpens = 0;
    // The opener is a setting of the whole system, so the former one is kept and put back in
    // TearDown.
    m_pfnPrevious = QebScript::SetChunkOpener(&OpenFromMemory);
  }
  void TearDown() override {
    ScriptFixture::TearDown();
    QebScript::SetChunkOpener(m_pfnPrevious);
  }
  void AddFile(const char* pszName, const ChunkAssembler& a) {
    // Load adds ".lef" to the script's name before it calls the opener, so the key needs the
    // ending too.
    g_Files[std::string(pszName) + ".lef"] = a.Build();
  }
  // Exec only creates the fibre. Its code first runs in the next Update, so Runs gives 0 for a
  // counter until then.
  uint32_t Start(const char* pszName) {
    uint32_t id = 0;
    EXPECT_EQ(QebScript::Exec(pszName, &id), S_OK);
    return id;
  }
  std::vector<uint8_t> SaveState() {
    MemoryWriter w;
    EXPECT_EQ(QebScript::Save(w.Get()), S_OK) << SpoolDump();
    return w.Bytes();
  }
  HRESULT LoadState(const std::vector<uint8_t>& bytes) {
    MemoryReader r(bytes);
    // Load with a reader alone restores a saved state, while the forms that take a name load a
    // chunk.
    return QebScript::Load(r.Get());
  }

  QebScript::ChunkOpener m_pfnPrevious = nullptr;
};

// Uses no fixture, because ScriptFixture holds a start of its own and the count could then not be
// followed from 0.
TEST(ScriptSystemLifetime, StartsAreCounted) {
  ASSERT_EQ(QebScript::GetStartCount(), 0u);
  QebScript::Shutdown();  // nothing to do
  ASSERT_EQ(QebScript::Initialise(), S_OK);
  ASSERT_EQ(QebScript::Initialise(), S_OK);
  EXPECT_EQ(QebScript::GetStartCount(), 2u);
  QebScript::Shutdown();
  EXPECT_EQ(QebScript::GetStartCount(), 1u);
  EXPECT_NE(QebScript::GetStore(), nullptr);
  QebScript::Shutdown();
  EXPECT_EQ(QebScript::GetStartCount(), 0u);
  EXPECT_EQ(QebScript::GetStore(), nullptr);
  // One Shutdown too many leaves the unsigned count at 0 instead of wrapping it.
  QebScript::Shutdown();
  EXPECT_EQ(QebScript::GetStartCount(), 0u);
  QebScript::Update(kTick);  // harmless while down

  // A failing set-up leaves the system down.
  auto fail = [](QebScript::Store&) -> HRESULT { return E_INVALIDARG; };
  EXPECT_EQ(QebScript::Initialise(&QebScript::RegisterSystemNatives, fail), E_INVALIDARG);
  EXPECT_EQ(QebScript::GetStartCount(), 0u);
  EXPECT_EQ(QebScript::GetStore(), nullptr);
}

TEST_F(ScriptSystemTest, NativesAreRegisteredUnderTheirNames) {
  for (const char* name : {"NativeExec", "NativeKill", "NativeAlive", "NativeDelay", "QebScriptThrowHook"}) {
    Value* p = QebScript::GetStore()->Find(NameKey(name));
    ASSERT_NE(p, nullptr) << name;
    EXPECT_TRUE(p->Is(Value::kType_Trap));
  }
}

TEST_F(ScriptSystemTest, LoadingByNameReadsOnceAndCounts) {
  AddFile("lib", Counter());
  ASSERT_EQ(QebScript::Load("lib"), S_OK);
  // The second Load finds the chunk by its name and only raises m_LoadCount to 2, so the file is
  // opened once. Each Free takes one off, and the chunk goes when none are left.
  ASSERT_EQ(QebScript::Load("lib"), S_OK);
  EXPECT_EQ(g_nOpens, 1);
  EXPECT_EQ(QebScript::FindChunk("lib")->m_LoadCount, 2u);
  EXPECT_EQ(QebScript::Exec("LIB"), E_FAIL);  // names are case-sensitive
  EXPECT_TRUE(SpoolHas("QebScript::Exec : *** FAILURE ***\n\t...the script 'LIB' has not been loaded\n"));
  ASSERT_EQ(QebScript::Free("lib"), S_OK);
  EXPECT_NE(QebScript::FindChunk("lib"), nullptr);
  ASSERT_EQ(QebScript::Free("lib"), S_OK);
  EXPECT_EQ(QebScript::FindChunk("lib"), nullptr);
  EXPECT_EQ(QebScript::Free("lib"), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Free : *** FAILURE ***\n\t...the script 'lib' has not been loaded\n"));
  EXPECT_EQ(QebScript::Load("missing"), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Load : *** FAILURE ***\n\t...couldn't open script file 'missing.lef'\n"));
}

TEST_F(ScriptSystemTest, ChunkFilesOpenThroughTheRootStorage) {
  QebScript::SetChunkOpener(nullptr);  // the engine's own storage
  // The process id in the name keeps test programs that run at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qeb_script_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Built with the swap flag, so this also takes a chunk in swapped byte order through the loader.
  const std::vector<uint8_t> bytes = Counter().Build(true);
  {
    // The inner scope closes the stream, which writes out the buffered bytes before Load reads the
    // file.
    std::ofstream out(dir / "disk.lef", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::string name = (dir / "disk").string();
  ASSERT_EQ(QebScript::Load(name.c_str()), S_OK) << SpoolDump();
  const uint32_t id = Start(name.c_str());
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(id), 1u);
  EXPECT_EQ(QebScript::Free(name.c_str()), S_OK);
  std::filesystem::remove_all(dir);
  const std::string gone = (dir / "gone").string();
  EXPECT_EQ(QebScript::Load(gone.c_str()), E_FAIL);
  EXPECT_TRUE(SpoolHas("couldn't open script file '" + gone + ".lef'"));
}

TEST_F(ScriptSystemTest, ImportsOfAFreedChunkAreLetGo) {
  // "user" imports from "lib" without depending on it.
  ChunkAssembler lib;
  lib.Export("FromLib", ValueSpec::Uint(5));
  ASSERT_EQ(LoadChunk("lib", lib), S_OK);
  ChunkAssembler user;
  const uint32_t slot = user.Import("FromLib");
  user.Global(V::kOp_PushG, slot);
  user.Op(V::kOp_Yield);
  user.Op(V::kOp_Halt);
  ASSERT_EQ(LoadChunk("user", user), S_OK);
  QebScript::Chunk* pUser = QebScript::FindChunk("user");
  // Loading bound the slot to the Value that lib exports. If Free left the slot alone, it would
  // refer to memory that is gone.
  EXPECT_EQ(pUser->GetGlobal(slot).GetType(), Value::kType_Xref);
  ASSERT_EQ(QebScript::Free("lib"), S_OK);
  // The import no longer refers to the freed chunk's Value.
  EXPECT_EQ(pUser->GetGlobal(slot).GetType(), Value::kType_Undef);
  const uint32_t id = Start("user");
  QebScript::Update(kTick);
  // Stack cell 0 holds what kOp_PushG pushed before the yield. Reading a slot that was let go
  // gives Undef and does not end the fibre.
  EXPECT_EQ(QebScript::FindVmach(id)->GetStack().At(0).GetType(), Value::kType_Undef);
}

TEST_F(ScriptSystemTest, FibreIdentifiersSkipZeroAndThoseInUse) {
  ASSERT_EQ(LoadChunk("c", Counter()), S_OK);
  // A new identifier is the last one plus one, passing over 0 and those of live fibres. From
  // 0xFFFFFFFE this gives 0xFFFFFFFF, then wraps past 0 to 1, then 2. When the last is set back to
  // 0, 1 and 2 are still taken, so the next is 3.
  QebScript::SetLastFibre(0xFFFFFFFEu);
  EXPECT_EQ(Start("c"), 0xFFFFFFFFu);
  EXPECT_EQ(Start("c"), 1u);
  EXPECT_EQ(Start("c"), 2u);
  QebScript::SetLastFibre(0);
  EXPECT_EQ(Start("c"), 3u);
  // Parent 0 stands for a fibre started by the program and not by another fibre.
  EXPECT_EQ(QebScript::FindVmach(3)->m_Parent, 0u);
  EXPECT_EQ(QebScript::GetVmachCount(), 4u);
}

TEST_F(ScriptSystemTest, KillingAFibreKillsItsDescendants) {
  ASSERT_EQ(LoadChunk("grandchild", Counter()), S_OK);
  ASSERT_EQ(LoadChunk("child", Spawner("grandchild")), S_OK);
  ASSERT_EQ(LoadChunk("parent", Spawner("child")), S_OK);
  ASSERT_EQ(LoadChunk("other", Counter()), S_OK);
  const uint32_t parent = Start("parent");
  const uint32_t other = Start("other");
  QebScript::Update(kTick);  // each new fibre runs in the same update
  ASSERT_EQ(QebScript::GetVmachCount(), 4u) << SpoolDump();
  // Each spawner left its child's identifier in static 0, so the family is followed from the
  // parent down.
  const uint32_t child = QebScript::FindVmach(parent)->GetStatic(0).RawUint();
  const uint32_t grandchild = QebScript::FindVmach(child)->GetStatic(0).RawUint();
  EXPECT_EQ(QebScript::FindVmach(child)->m_Parent, parent);
  EXPECT_EQ(QebScript::FindVmach(grandchild)->m_Parent, child);
  // Kill takes everything below the parent through the m_Parent links. The fibre "other" has no
  // link to it and stays.
  ASSERT_EQ(QebScript::Kill(parent), S_OK);
  EXPECT_FALSE(QebScript::IsAlive(parent));
  EXPECT_FALSE(QebScript::IsAlive(child));
  EXPECT_FALSE(QebScript::IsAlive(grandchild));
  EXPECT_TRUE(QebScript::IsAlive(other));
  EXPECT_EQ(QebScript::GetVmachCount(), 1u);
  EXPECT_EQ(QebScript::Kill(parent), E_FAIL);
}

TEST_F(ScriptSystemTest, KillingEndsEvenWhenParentLinksFormACycle) {
  ASSERT_EQ(LoadChunk("c", Counter()), S_OK);
  const uint32_t a = Start("c");
  const uint32_t b = Start("c");
  // Each fibre now counts as a descendant of the other. A kill that followed the links without
  // noting what it had already taken would not end here.
  QebScript::FindVmach(a)->m_Parent = b;
  QebScript::FindVmach(b)->m_Parent = a;
  ASSERT_EQ(QebScript::Kill(a), S_OK);
  EXPECT_EQ(QebScript::GetVmachCount(), 0u);
}

TEST_F(ScriptSystemTest, DelayRunsTheFibreOnTheThirdTick) {
  ASSERT_EQ(LoadChunk("c", Counter()), S_OK);
  const uint32_t id = Start("c");
  QebScript::Update(kTick);
  ASSERT_EQ(Runs(id), 1u);
  // Two ticks leave about 0.0067 s of the 0.04 s, so the fibre still waits. The third uses up the
  // rest, the delay stops at 0 instead of going negative, and the fibre runs in that same update.
  ASSERT_EQ(QebScript::Delay(id, 0.04f), S_OK);
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(id), 1u);
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(id), 1u);
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(id), 2u);
  EXPECT_EQ(QebScript::FindVmach(id)->m_Delay, 0.0f);
  // The larger delay wins.
  QebScript::Delay(id, 1.0f);
  QebScript::Delay(id, 0.5f);
  EXPECT_EQ(QebScript::FindVmach(id)->m_Delay, 1.0f);
  EXPECT_EQ(QebScript::Delay(999, 1.0f), E_FAIL);
}

TEST_F(ScriptSystemTest, SuspendedFibresWaitButTheirDelayCountsDown) {
  ASSERT_EQ(LoadChunk("c", Counter()), S_OK);
  const uint32_t id = Start("c");
  QebScript::Delay(id, 0.04f);
  ASSERT_EQ(QebScript::Suspend(id), S_OK);
  // Suspensions add up, so two of them need two calls of Resume. The delay has run out during the
  // three updates in between, so the fibre runs in the first update after the second Resume.
  ASSERT_EQ(QebScript::Suspend(id), S_OK);
  for (int i = 0; i < 3; ++i) QebScript::Update(kTick);
  EXPECT_EQ(Runs(id), 0u);
  EXPECT_EQ(QebScript::FindVmach(id)->m_Delay, 0.0f);
  QebScript::Resume(id);
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(id), 0u);
  QebScript::Resume(id);
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(id), 1u);
  EXPECT_EQ(QebScript::Resume(id), E_FAIL);  // never below zero
  EXPECT_EQ(QebScript::Suspend(12345), E_FAIL);
}

TEST_F(ScriptSystemTest, FinishedAndFailedFibresGoAfterTheirUpdate) {
  ChunkAssembler halts;
  halts.Op(V::kOp_Halt);
  ChunkAssembler fails;
  fails.Op(V::kOp_Throw);
  ASSERT_EQ(LoadChunk("halts", halts), S_OK);
  ASSERT_EQ(LoadChunk("fails", fails), S_OK);
  ASSERT_EQ(LoadChunk("c", Counter()), S_OK);
  const uint32_t h = Start("halts");
  const uint32_t f = Start("fails");
  const uint32_t c = Start("c");
  // The halted and the failed fibre come before the counter, which must still get its run: neither
  // an end nor a failure stops the update for the others.
  QebScript::Update(kTick);
  EXPECT_FALSE(QebScript::IsAlive(h));
  EXPECT_FALSE(QebScript::IsAlive(f));
  EXPECT_TRUE(QebScript::IsAlive(c));
  EXPECT_EQ(Runs(c), 1u);
  EXPECT_TRUE(SpoolHas("\t...from 'fails'\n"));
}

TEST_F(ScriptSystemTest, NativesDelayKillAndQueryFibres) {
  // Static 0 holds the victim's identifier, the export "Seen" receives
  // "Alive".
  ChunkAssembler a;
  uint32_t seen = a.Export("Seen", ValueSpec::Undef());
  uint32_t delay = a.Import("NativeDelay");
  uint32_t alive = a.Import("NativeAlive");
  uint32_t kill = a.Import("NativeKill");
  a.Static(ValueSpec::Uint(0));
  a.OpF(V::kOp_PushF, 0.5f);
  a.Global(V::kOp_Trap, delay);  // ends this run
  // Takes the one cell still on the stack after the trap, so that the stack is level again.
  a.Op(V::kOp_SubSp, 1);
  a.Op(V::kOp_PushSsr, 0);
  // This false is the cell in which NativeAlive leaves its answer, and kOp_PopG then moves it to
  // "Seen". The identifier below it stays on the stack and serves as the argument of NativeKill.
  a.Op(V::kOp_PushFalse);
  a.Global(V::kOp_Trap, alive);
  a.Global(V::kOp_PopG, seen);
  a.Global(V::kOp_Trap, kill);
  a.Op(V::kOp_SubSp, 1);
  a.Op(V::kOp_Halt);
  ASSERT_EQ(LoadChunk("victim", Counter()), S_OK);
  ASSERT_EQ(LoadChunk("natives", a), S_OK);
  const uint32_t victim = Start("victim");
  const uint32_t id = Start("natives");
  Vmach* vm = QebScript::FindVmach(id);
  // The identifier is known only once the victim has been started, so it is written into the
  // static before the first update runs the code.
  vm->GetStatic(0).SetUint(victim);
  QebScript::Update(kTick);
  EXPECT_EQ(vm->m_Delay, 0.5f) << SpoolDump();
  EXPECT_EQ(vm->GetIpIndex(), 4u);  // the run ended behind the delay
  int ticks = 1;
  // 0.5 s is 30 ticks after the update that set the delay. The limit of 40 ends the loop if the
  // fibre never finishes, and only the lower bound is checked exactly, since rounding may cost one
  // more tick.
  while (QebScript::IsAlive(id) && ticks < 40) {
    QebScript::Update(kTick);
    ++ticks;
  }
  EXPECT_GE(ticks, 30);
  EXPECT_FALSE(QebScript::IsAlive(id)) << SpoolDump();
  EXPECT_FALSE(QebScript::IsAlive(victim));
  const Value* pSeen = QebScript::GetStore()->Find(NameKey("Seen"));
  ASSERT_NE(pSeen, nullptr);
  EXPECT_EQ(pSeen->GetType(), Value::kType_Bool);
  EXPECT_EQ(pSeen->RawUint(), 1u);
}

TEST_F(ScriptSystemTest, ExecAsynchReachesLiveUnsuspendedFibres) {
  ChunkAssembler a;
  a.Static(ValueSpec::Uint(0));
  auto wait = a.NewLabel(), ping = a.NewLabel();
  a.Bind(wait);
  a.Op(V::kOp_Yield);
  a.Branch(V::kOp_Bru, wait);
  a.Bind(ping);
  a.Op(V::kOp_PushSsr, 0);
  a.Op(V::kOp_IncU);
  a.Op(V::kOp_PopSsr, 0);
  a.Op(V::kOp_Halt);
  a.Asynch("Ping", ping);
  ASSERT_EQ(LoadChunk("a", a), S_OK);
  // The chunk is loaded, but handlers run on fibres, so without one the call fails.
  EXPECT_EQ(QebScript::ExecAsynch("Ping"), E_FAIL);  // nobody to call
  const uint32_t x = Start("a");
  const uint32_t y = Start("a");
  QebScript::Suspend(y);
  // Entry names match whatever their case, unlike script names. The handler runs inside this call
  // and needs no Update. The suspended fibre y is passed over, and that is not a failure.
  ASSERT_EQ(QebScript::ExecAsynch("ping"), S_OK);
  EXPECT_EQ(Runs(x), 1u);
  EXPECT_EQ(Runs(y), 0u);
  // The kOp_Halt at the end of the handler ends only the handler, and the fibre goes on with its
  // yield loop.
  EXPECT_TRUE(QebScript::IsAlive(x));

  // A handler that fails names its script and the entry.
  ChunkAssembler bad;
  auto loop = bad.NewLabel(), fail = bad.NewLabel();
  bad.Bind(loop);
  bad.Op(V::kOp_Yield);
  bad.Branch(V::kOp_Bru, loop);
  bad.Bind(fail);
  bad.Op(V::kOp_Throw);
  bad.Asynch("Ping", fail);
  ASSERT_EQ(LoadChunk("bad", bad), S_OK);
  Start("bad");
  // Emptied so that the messages looked for below can only come from the next call.
  ClearSpool();
  EXPECT_EQ(QebScript::ExecAsynch("Ping"), E_FAIL);
  EXPECT_TRUE(SpoolHas("\t...from 'bad'\n"));
  EXPECT_TRUE(SpoolHas("\t...AsynchName 'Ping'\n"));
  // One failing handler makes the whole call fail, yet x was still reached: its count goes from 1
  // to 2.
  EXPECT_EQ(Runs(x), 2u);
}

TEST_F(ScriptSystemTest, FreeingAChunkKillsItsFibresAndMovesTheLast) {
  ASSERT_EQ(LoadChunk("first", Counter()), S_OK);
  ASSERT_EQ(LoadChunk("second", Counter()), S_OK);
  ASSERT_EQ(LoadChunk("third", Counter()), S_OK);
  const uint32_t f = Start("first");
  const uint32_t t = Start("third");
  // Removing index 0 moves the last chunk, "third", from index 2 into the gap. Its fibre refers to
  // the chunk by index, so m_ChunkIndex has to change with it, or the fibre would go on with the
  // wrong chunk.
  ASSERT_EQ(QebScript::Free("first"), S_OK);
  EXPECT_FALSE(QebScript::IsAlive(f));
  Vmach* vm = QebScript::FindVmach(t);
  ASSERT_NE(vm, nullptr);
  EXPECT_EQ(vm->m_ChunkIndex, 0u);
  EXPECT_EQ(QebScript::GetChunk(0), QebScript::FindChunk("third"));
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(t), 1u);
}

TEST_F(ScriptSystemTest, SaveThenLoadRestoresEveryFibre) {
  ChunkAssembler lib = Counter();
  lib.Export("Score", ValueSpec::Sint(5));
  ASSERT_EQ(LoadChunk("lib", lib), S_OK);
  ASSERT_EQ(LoadChunk("c", Counter()), S_OK);
  const uint32_t a = Start("lib");
  const uint32_t b = Start("c");
  const uint32_t c = Start("c");
  for (int i = 0; i < 3; ++i) QebScript::Update(kTick);
  QebScript::Suspend(b);
  QebScript::Delay(c, 0.25f);
  QebScript::FindVmach(c)->m_Parent = a;
  // The export changes from a signed number to a text, so the saved state has to carry the kind of
  // the value as well as its content.
  QebScript::GetStore()->Find(NameKey("Score"))->SetText("high");
  const std::vector<uint8_t> saved = SaveState();

  // Change everything, then load.
  QebScript::Update(kTick);
  QebScript::Kill(b);
  Start("c");
  QebScript::GetStore()->Find(NameKey("Score"))->SetUint(0);
  ASSERT_EQ(LoadState(saved), S_OK) << SpoolDump();
  // Since the save, b was killed and a further fibre started. The load has to bring back the one
  // and drop the other.
  ASSERT_EQ(QebScript::GetVmachCount(), 3u);
  EXPECT_EQ(Runs(a), 3u);
  EXPECT_EQ(QebScript::FindVmach(b)->m_Susps, 1u);
  EXPECT_EQ(QebScript::FindVmach(c)->m_Delay, 0.25f);
  EXPECT_EQ(QebScript::FindVmach(c)->m_Parent, a);
  EXPECT_STREQ(QebScript::GetStore()->Find(NameKey("Score"))->RawText(), "high");
  // Saving again must give the same bytes, which covers the parts of the state not checked one by
  // one above.
  EXPECT_EQ(SaveState(), saved);
  // The restored fibres run on.
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(a), 4u);
}

TEST_F(ScriptSystemTest, LoadRefusesAnotherStructureAndKeepsTheState) {
  ChunkAssembler lib = Counter();
  lib.Export("Score", ValueSpec::Sint(5));
  ASSERT_EQ(LoadChunk("lib", lib), S_OK);
  const uint32_t a = Start("lib");
  QebScript::Update(kTick);
  const std::vector<uint8_t> saved = SaveState();
  QebScript::Update(kTick);
  QebScript::GetStore()->Find(NameKey("Score"))->SetSint(9);
  // This state is newer than the saved one: the fibre has run twice and Score is 9. Every refused
  // load below must leave exactly these bytes, so a load that put even part of the stream into
  // place would show.
  const std::vector<uint8_t> current = SaveState();

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  {
    auto b = saved;
    b[3] ^= 1;  // first digest
    cases.push_back({"digest", b});
  }
  {
    auto b = saved;
    // The fibres are complete here and only the end is short, so nothing may be put into place
    // before the stream has been read to its last byte.
    b.resize(b.size() - 1);  // last digest cut
    cases.push_back({"truncated", b});
  }
  {
    auto b = saved;
    b.resize(b.size() - 30);
    cases.push_back({"truncated fibre", b});
  }
  // The fibre count sits after reload(1) + digest(24) + last(4) + flag(1)
  // + store (3 words, key, Value of kind 4 = 8 bytes) after the mark.
  const size_t countAt = 2 + 1 + 24 + 4 + 1 + 12 + 4 + 8;
  {
    auto b = saved;
    // countAt comes to 56. Two bytes of 0xFF make the count at least 65535 in either byte order,
    // far more fibres than the stream holds.
    b[countAt] = 0xFF;
    b[countAt + 1] = 0xFF;
    cases.push_back({"fibre count", b});
  }
  {
    auto b = saved;
    // Only one chunk is loaded, so 0 is the only index that fits.
    b[countAt + 4] = 7;  // chunk index of the fibre
    cases.push_back({"chunk index", b});
  }
  {
    auto b = saved;
    // Fibres are not given the identifier 0, so a stream that holds it is refused.
    std::memset(&b[countAt + 8], 0, 4);  // identifier 0
    cases.push_back({"zero identifier", b});
  }
  for (const Case& c : cases) {
    EXPECT_TRUE(FAILED(LoadState(c.bytes))) << c.what;
    EXPECT_EQ(SaveState(), current) << c.what;
  }
  EXPECT_TRUE(
      SpoolHas("QebScript::Load : *** FAILURE ***\n\t...the structure of the stream is not in synch with the "
               "local structure\n"));
  // With another set of chunks the digest differs.
  ASSERT_EQ(LoadChunk("more", Counter()), S_OK);
  EXPECT_EQ(LoadState(saved), E_FAIL);
  EXPECT_TRUE(QebScript::IsAlive(a));
}

TEST_F(ScriptSystemTest, RecodePointStopsTheUpdateAndLoadReloadsChunks) {
  ChunkAssembler a;
  a.Static(ValueSpec::Uint(0));
  auto top = a.NewLabel();
  a.Bind(top);
  a.Op(V::kOp_PushSsr, 0);
  a.Op(V::kOp_IncU);
  a.Op(V::kOp_PopSsr, 0);
  auto recode = a.NewLabel();
  a.Op(V::kOp_Yield);
  // The point lies behind the yield, which is where the fibre stands between two runs. When its
  // run ends there, Update raises the reload flag and leaves the fibres after it for later.
  a.Bind(recode);
  a.Branch(V::kOp_Bru, top);
  a.Recode(recode);
  a.Export("Kept", ValueSpec::Uint(1));
  AddFile("r", a);
  AddFile("c", Counter());
  ASSERT_EQ(QebScript::Load("r"), S_OK);
  ASSERT_EQ(QebScript::Load("c"), S_OK);
  const uint32_t x = Start("r");
  const uint32_t y = Start("c");
  QebScript::Update(kTick);
  EXPECT_TRUE(QebScript::GetReload());
  EXPECT_EQ(Runs(x), 1u);
  EXPECT_EQ(Runs(y), 0u);  // the loop stopped at the recode point
  // 42 differs from the 1 that the chunk file holds, so after the reload it can only come from the
  // saved state.
  QebScript::GetStore()->Find(NameKey("Kept"))->SetUint(42);
  // The state is saved while the reload flag is up, and the flag goes into the stream. Loading it
  // therefore reads the chunk files again before the fibres are restored.
  const std::vector<uint8_t> saved = SaveState();
  const int opens = g_nOpens;
  ASSERT_EQ(LoadState(saved), S_OK) << SpoolDump();
  EXPECT_EQ(g_nOpens, opens + 2);  // every chunk read again
  EXPECT_EQ(QebScript::GetStore()->Find(NameKey("Kept"))->RawUint(), 42u);
  // Reading the file again does not count as one more Load, so a single Free would still let the
  // chunk go.
  EXPECT_EQ(QebScript::FindChunk("r")->m_LoadCount, 1u);
  EXPECT_EQ(Runs(x), 1u);
  // The reloaded fibre runs on from where it stood, and stops at the
  // recode point again.
  QebScript::Update(kTick);
  EXPECT_EQ(Runs(x), 2u);
  EXPECT_TRUE(QebScript::GetReload());
}

TEST_F(ScriptSystemTest, CompilerEntryPointsDoNothing) {
  QebScript::CompileStart();
  EXPECT_EQ(QebScript::CompileScript("x"), E_NOTIMPL);
  EXPECT_EQ(QebScript::CompileProject("root:/dataexported/scripts/scripteditor.prj"), E_NOTIMPL);
  // Progress reads as complete although nothing was compiled, so a loop that waits for 1.0 ends at
  // once.
  EXPECT_EQ(QebScript::GetCompileProgress(), 1.0f);
}

}  // namespace
