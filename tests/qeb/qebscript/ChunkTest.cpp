/*
 * Feeds chunks built by ChunkAssembler to the script loader and checks what comes out: the loaded
 * tables, the load counts of dependencies, the entries in the global store, and the message
 * spooled when a load fails. Chunks are loaded by name through LoadChunk and then looked up with
 * FindChunk. Exported names from different chunks meet in one store, so chunks that are loaded
 * together need distinct export names unless the clash is what is being tested.
 */
#include "qeb/qebscript/Chunk.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/qeb/qebscript/ScriptFixture.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/qebscript/Store.h"
#include "qeb/qebscript/Vmach.h"

using QebScript::Chunk;
using QebScript::NameKey;
using QebScript::Value;
using QebScript::Vmach;
using namespace QebScriptTest;

namespace {

class ChunkTest : public ScriptFixture {};

// Does no work; the linker test needs just its address to compare with the linked call.
HRESULT Native(QebScript::Stack&, QebScript::Store&) { return S_OK; }

TEST_F(ChunkTest, EmptyChunkLoadsInEitherByteOrder) {
  ChunkAssembler a;
  const std::vector<uint8_t> plain = a.Build(false);
  const std::vector<uint8_t> swapped = a.Build(true);
  // Two bytes of byte-order mark, then eleven 32-bit words: ten counts of zero and the recode
  // offset, 46 bytes in all.
  ASSERT_EQ(plain.size(), 2u + 11u * 4u);
  EXPECT_EQ(plain[0], 0xFF);
  EXPECT_EQ(swapped[0], 0x00);
  ASSERT_EQ(LoadChunk("plain", a, false), S_OK) << SpoolDump();
  ASSERT_EQ(LoadChunk("swapped", a, true), S_OK) << SpoolDump();
  for (const char* name : {"plain", "swapped"}) {
    Chunk* c = QebScript::FindChunk(name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCodeSize(), 0u);
    // With neither Recode nor RecodeRaw called, the assembler writes 0xFFFFFFFF, and the loader
    // must report that as no recode position.
    EXPECT_EQ(c->GetRecode(), Chunk::kNoRecode);
    EXPECT_EQ(c->GetGlobalCount(), 0u);
  }
}

TEST_F(ChunkTest, EverySectionLoadsTheSameInBothByteOrders) {
  GUID g = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
  for (bool swap : {false, true}) {
    ChunkAssembler a;
    // Both chunks stay loaded, and a second export of the same name would fail the load. The
    // suffix gives SpeedP and SpeedS, IdP and IdS.
    std::string suffix = swap ? "S" : "P";
    a.Export(("Speed" + suffix).c_str(), ValueSpec::Float(2.5f));
    a.Export(("Id" + suffix).c_str(), ValueSpec::Guid(g));
    auto top = a.NewLabel();
    a.Bind(top);
    a.Op(Vmach::kOp_Nop);
    a.Branch(Vmach::kOp_Bru, top);
    a.Static(ValueSpec::Text("static"));
    a.Static(ValueSpec::Sint(-4));
    a.Inline("inline");
    a.Asynch("Ping", top);
    a.Recode(top);
    const std::string name = "full" + suffix;
    ASSERT_EQ(LoadChunk(name.c_str(), a, swap), S_OK) << SpoolDump();
    Chunk* c = QebScript::FindChunk(name.c_str());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetGlobal(0).RawFloat(), 2.5f);
    const GUID* pg = nullptr;
    ASSERT_EQ(c->GetGlobal(1).GetGuid(pg), S_OK);
    EXPECT_TRUE(*pg == g);
    // Nop, Bru and the Bru operand. The operand is word 2, so the relocation mark is expected
    // there, and its value is 0 because top was bound before the first word.
    ASSERT_EQ(c->GetCodeSize(), 3u);
    EXPECT_EQ(c->GetCodeBegin()[0], Vmach::kOp_Nop);
    EXPECT_EQ(c->GetRelocs()[2], Chunk::kReloc_Code);
    EXPECT_EQ(c->GetCodeBegin()[2], 0u);
    ASSERT_EQ(c->GetStaticCount(), 2u);
    EXPECT_STREQ(c->GetStaticBegin()[0].RawText(), "static");
    EXPECT_EQ(c->GetStaticBegin()[1].RawSint(), -4);
    // Six letters and the NUL.
    EXPECT_EQ(c->GetInlineSize(), 7u);
    ASSERT_EQ(c->GetAsynchEnd() - c->GetAsynchBegin(), 1);
    // The entry was added as "Ping"; the name hash folds case, so the lower-case key matches.
    EXPECT_EQ(c->GetAsynchBegin()->first, NameKey("ping"));
    EXPECT_EQ(c->GetRecode(), 0u);
    // Looks the export up in the shared store, which shows that loading registers it there and not
    // just in the chunk's own globals.
    EXPECT_NE(QebScript::GetStore()->Find(NameKey(("speed" + suffix).c_str())), nullptr);
  }
}

TEST_F(ChunkTest, DependencyNamesUpTo256Bytes) {
  ChunkAssembler dep;
  const std::string name255(255, 'd');
  // The dependency is loaded first under its own name, so the user chunk finds it loaded and needs
  // no script file for it.
  ASSERT_EQ(LoadChunk(name255.c_str(), dep), S_OK);
  ChunkAssembler ok;
  ok.Depend(name255);  // 255 characters and the NUL
  ASSERT_EQ(LoadChunk("user", ok), S_OK) << SpoolDump();
  // One load comes from the direct LoadChunk and one from the chunk that depends on it.
  EXPECT_EQ(QebScript::FindChunk(name255.c_str())->m_LoadCount, 2u);
  EXPECT_STREQ(QebScript::FindChunk("user")->GetDepend(0).c_str(), name255.c_str());

  ChunkAssembler tooLong;
  // One byte over: the limit of 256 applies to the stored length, NUL included.
  tooLong.Depend(std::string(256, 'e'));  // 257 bytes with the NUL
  EXPECT_EQ(LoadChunk("user2", tooLong), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Chunk::LoadDepend : *** FAILURE ***\n\t...dependent script name size too large\n"));
  EXPECT_EQ(QebScript::FindChunk("user2"), nullptr);

  // Freeing the user releases its load of the dependency.
  ASSERT_EQ(QebScript::Free("user"), S_OK);
  EXPECT_EQ(QebScript::FindChunk(name255.c_str())->m_LoadCount, 1u);
}

TEST_F(ChunkTest, MissingDependencyFileFailsTheLoad) {
  ChunkAssembler a;
  a.Depend("no_such_script");
  EXPECT_EQ(LoadChunk("needy", a), E_FAIL);
  EXPECT_TRUE(SpoolHas("couldn't open script file 'no_such_script.lef'"));
  EXPECT_TRUE(SpoolHas("\t...from script 'needy'\n"));
  // The failed chunk must not stay registered, so the count returns to zero.
  EXPECT_EQ(QebScript::GetChunkCount(), 0u);
}

TEST_F(ChunkTest, ImportsReferToTheExportingChunk) {
  ChunkAssembler lib;
  lib.Export("Shared", ValueSpec::Uint(3));
  ASSERT_EQ(LoadChunk("lib", lib), S_OK);
  ChunkAssembler user;
  user.Depend("lib");
  // The user has no exports, so this import gets slot 0. The lower-case spelling still finds
  // "Shared" because the hash folds case.
  uint32_t slot = user.Import("shared");
  ASSERT_EQ(LoadChunk("user", user), S_OK) << SpoolDump();
  Chunk* c = QebScript::FindChunk("user");
  Value& imported = c->GetGlobal(slot);
  EXPECT_EQ(imported.GetType(), Value::kType_Xref);
  // Writing through the cross reference must reach the exporter's own value, so the lib's global
  // changes from 3 to 8.
  imported.SetUint(8);
  EXPECT_EQ(QebScript::FindChunk("lib")->GetGlobal(0).RawUint(), 8u);

  ChunkAssembler missing;
  missing.Import("NotThere");
  EXPECT_EQ(LoadChunk("broken", missing), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Chunk::LoadImport : *** FAILURE ***\n\t...the value 0x"));
  EXPECT_TRUE(SpoolHas("Check your ScriptThunk.cpp is up to date"));
}

TEST_F(ChunkTest, DuplicateExportFailsAndKeepsTheFirstChunksEntry) {
  ChunkAssembler a;
  a.Export("Twice", ValueSpec::Sint(1));
  ASSERT_EQ(LoadChunk("first", a), S_OK);
  // The same assembler loaded under a second name brings the same export key, which the store
  // refuses.
  EXPECT_EQ(LoadChunk("second", a), E_FAIL);
  EXPECT_TRUE(SpoolHas("QebScript::Store::Insert : *** FAILURE ***\n\t...the value '0x"));
  EXPECT_TRUE(SpoolHas("' is already in the data segment\n"));
  // Destroying the failed chunk must not take the first chunk's export.
  Value* p = QebScript::GetStore()->Find(NameKey("twice"));
  ASSERT_NE(p, nullptr);
  // Compares addresses because both chunks export the value 1; equal contents would not tell whose
  // entry survived.
  EXPECT_EQ(p, &QebScript::FindChunk("first")->GetGlobal(0));
  ASSERT_EQ(QebScript::Free("first"), S_OK);
  EXPECT_EQ(QebScript::GetStore()->Find(NameKey("twice")), nullptr);
}

TEST_F(ChunkTest, LinkerTurnsNativeSlotsIntoDirectCalls) {
  // The store is given a pointer to this value, so it must outlive the test's local scope or be
  // removed first. It is static, and the entry is removed at the end.
  static Value native;
  native.SetMethod(&Native);
  ASSERT_EQ(QebScript::GetStore()->Insert(NameKey("TestNative"), &native), S_OK);
  ChunkAssembler a;
  a.Export("Data", ValueSpec::Uint(1));
  // "Data" holds slot 0, so the native method gets slot 1. The code is then Trap, 1, PushG, 0,
  // with the operands in words 1 and 3.
  uint32_t trapSlot = a.Import("TestNative");
  a.Global(Vmach::kOp_Trap, trapSlot);
  a.Global(Vmach::kOp_PushG, 0);
  ASSERT_EQ(LoadChunk("linked", a), S_OK) << SpoolDump();
  Chunk* c = QebScript::FindChunk("linked");
  EXPECT_EQ(c->GetRelocs()[1], Chunk::kReloc_Trap);
  // After linking, the operand word is no longer a slot number: it is handed to GetTrapLink or
  // GetValueLink to get the target back.
  EXPECT_EQ(c->GetTrapLink(c->GetCodeBegin()[1]), &Native);
  EXPECT_EQ(c->GetRelocs()[3], Chunk::kReloc_Value);
  EXPECT_EQ(c->GetValueLink(c->GetCodeBegin()[3]), &c->GetGlobal(0));
  // The chunk linked to the native method goes first, then the store entry, so the key is free
  // again.
  QebScript::Free("linked");
  QebScript::GetStore()->Remove(NameKey("TestNative"));
}

TEST_F(ChunkTest, MalformedChunksFailWithTheirMessage) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since none of the lambdas captures anything.
    void (*build)(ChunkAssembler&);
    const char* message;
  } cases[] = {
      {"truncated global", [](ChunkAssembler& a) { a.sections = 0; }, "couldn't load global data buffer size"},
      {"export beyond globals",
       [](ChunkAssembler& a) {
         // One export against a global count of 0, so the table is larger than the buffer it
         // should fill.
         a.Export("x", ValueSpec::Uint(1));
         a.globalCount = 0;
       },
       "size of export table exceeds size of global buffer"},
      {"missing export ident",
       [](ChunkAssembler& a) {
         a.globalCount = 1;
         a.exportCount = 1;
         // The data ends right after the export count of 1, where the first ident should be read.
         a.sections = 2;
       },
       "couldn't load  export ident"},
      {"imports short of the globals", [](ChunkAssembler& a) { a.globalCount = 2; },
       "size of import table exceeds size of global buffer"},
      {"huge global count", [](ChunkAssembler& a) { a.globalCount = 0xFFFFFFFFu; },
       "size of import table exceeds size of global buffer"},
      {"source shorter than its count", [](ChunkAssembler& a) { a.sourceCount = 1000000; },
       "couldn't load source buffer instructions"},
      {"rebase offset past the code",
       [](ChunkAssembler& a) {
         // The code is one word long, so offset 1 is the first one out of range.
         a.Op(Vmach::kOp_Nop);
         a.Rebase(1);
       },
       "rebase offset exceeds source buffer size"},
      {"rebased word holding the code size",
       [](ChunkAssembler& a) {
         // A branch target of 1 in a one-word chunk equals the code size and is already too far.
         a.Word(1);
         a.Rebase(0);
       },
       "invalid rebased address in source buffer instruction"},
      {"word rebased twice",
       [](ChunkAssembler& a) {
         // Target 0 is valid, so the first rebase entry passes and it is the repeated entry for
         // the same word that fails.
         a.Word(0);
         a.Rebase(0);
         a.Rebase(0);
       },
       "invalid rebased address in source buffer instruction"},
      {"linker offset past the code", [](ChunkAssembler& a) { a.Link(0); }, "linker offset exceeds source buffer size"},
      {"linker slot past the globals",
       [](ChunkAssembler& a) {
         // The word is a legal place to link, but it names slot 0 in a chunk without globals.
         a.Word(0);
         a.Link(0);
       },
       "QebScript::Chunk::LoadLinker : *** FAILURE ***\nt...linker offset exceeds global buffer size\n"},
      {"static value of an unknown kind",
       [](ChunkAssembler& a) {
         ValueSpec v;
         v.uKind = 9;
         a.Static(v);
       },
       "invalid value kind 9 in stream"},
      {"inline bytes missing", [](ChunkAssembler& a) { a.inlineCount = 0x7FFFFFFF; },
       "couldn't read inline buffer data"},
      {"asynch offset past the code", [](ChunkAssembler& a) { a.AsynchRaw(1, 0); },
       "asynch offset exceeds source buffer size"},
      {"asynch data missing", [](ChunkAssembler& a) { a.asynchCount = 3; }, "couldn't read asynch buffer data"},
      {"recode past the code", [](ChunkAssembler& a) { a.RecodeRaw(0); }, "recode offset exceeds source buffer size"},
      {"dependency climbing out", [](ChunkAssembler& a) { a.Depend("scripts/../../secret"); },
       "dependent script name 'scripts/../../secret' leaves the data folders"},
      {"absolute dependency", [](ChunkAssembler& a) { a.Depend("/etc/passwd"); }, "leaves the data folders"},
      {"dependency name missing",
       [](ChunkAssembler& a) {
         // States ten bytes, supplies three, and sections = 3 keeps later sections from filling
         // the gap.
         a.DependRaw(10, "abc");
         a.sections = 3;
       },
       "couldn't load dependent script name\n"},
  };
  for (const auto& c : cases) {
    ChunkAssembler a;
    c.build(a);
    EXPECT_TRUE(FAILED(LoadChunk("bad", a))) << c.what;
    EXPECT_TRUE(SpoolHas(c.message)) << c.what << "\n" << SpoolDump();
    EXPECT_EQ(QebScript::GetChunkCount(), 0u) << c.what;
    // Two cases share part of a message, so the spool is emptied to keep one case from passing on
    // text left by another.
    ClearSpool();
  }
}

}  // namespace
