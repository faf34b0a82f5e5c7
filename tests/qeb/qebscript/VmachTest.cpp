/*
 * Runs small assembled programs on the script machine and checks the resulting stack, static
 * slots, instruction position and spool text. A test writes instructions into a ChunkAssembler,
 * Make loads them as a chunk and builds a machine on it, and Exec runs that machine with an
 * instruction budget. Code addresses and global names go through Branch and Global so that they
 * are linked on loading; the failure cases write such operands with plain Op to leave them
 * unlinked. Yield and an exhausted budget leave the fibre runnable, whereas a halt or a failure
 * ends it.
 */
#include "qeb/qebscript/Vmach.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>

#include "qeb/qebscript/Chunk.h"
#include "qeb/qebscript/Store.h"
#include "sys/base/SysByteOrder.h"
#include "tests/qeb/qebscript/ScriptFixture.h"

using QebScript::Chunk;
using QebScript::NameKey;
using QebScript::Value;
using QebScript::Vmach;
using namespace QebScriptTest;
using V = Vmach;

namespace {

class VmachTest : public ScriptFixture {
 protected:
  // Loads the code as a chunk of its own and makes a fibre's machine on it.
  std::unique_ptr<Vmach> Make(const ChunkAssembler& a) {
    // Chunks are found by name, so each one made within a test needs a name of its own.
    const std::string name = "chunk" + std::to_string(m_nNext++);
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. A load that fails shows up as a null pointer to the caller.
    EXPECT_EQ(LoadChunk(name.c_str(), a), S_OK) << SpoolDump();
    Chunk* c = QebScript::FindChunk(name.c_str());
    if (!c) return nullptr;
    return std::make_unique<Vmach>(QebScript::GetStore(), c);
  }

  uint32_t m_nNext = 0;
};

// One operand pushed by its own instruction.
struct Operand {
  enum Kind { kNone, kBool, kUint, kSint, kFloat, kText } kind = kNone;
  // The raw 32-bit operand of every kind except text: a signed number as two's complement, a float
  // as its bit pattern.
  uint32_t bits = 0;
  std::string text;
};
Operand B(bool b) { return Operand{Operand::kBool, b ? 1u : 0u, {}}; }
Operand U(uint32_t u) { return Operand{Operand::kUint, u, {}}; }
Operand S(int32_t s) { return Operand{Operand::kSint, uint32_t(s), {}}; }
Operand F(float f) { return Operand{Operand::kFloat, sys::FloatBits(f), {}}; }
Operand T(const char* t) { return Operand{Operand::kText, 0, t}; }
// Stands in for the missing right operand of unary instructions. Emit writes nothing for it.
const Operand None{};

// Adds the one instruction that pushes the operand. Calling it for the left operand first leaves
// the right one on top of the stack.
void Emit(ChunkAssembler& a, const Operand& o) {
  switch (o.kind) {
    case Operand::kNone: break;
    case Operand::kBool: a.Op(o.bits ? V::kOp_PushTrue : V::kOp_PushFalse); break;
    case Operand::kUint: a.Op(V::kOp_PushU, o.bits); break;
    case Operand::kSint: a.Op(V::kOp_PushS, o.bits); break;
    case Operand::kFloat: a.Op(V::kOp_PushF, o.bits); break;
    case Operand::kText: a.PushText(o.text); break;
  }
}

TEST_F(VmachTest, ArithmeticAndComparisonTable) {
  struct Case {
    uint32_t op;
    Operand left, right;
    uint32_t kind;     // expected kind of the result, 0 for a failure
    uint32_t bits;     // expected payload
    const char* fail;  // expected message of a failure
  };
  const uint32_t kB = Value::kType_Bool, kU = Value::kType_Uint, kS = Value::kType_Sint, kF = Value::kType_Float;
  auto f = [](float x) { return sys::FloatBits(x); };
  // Some rows fix less obvious rules. Signed division truncates, so -7 / 2 is -3, but a signed
  // remainder takes the divisor's sign: -7 = -3 * 3 + 2 gives 2, and -1.0 modulo 4.0 gives 3.0.
  // Negating INT32_MIN wraps to itself without a failure. In generic arithmetic a signed operand
  // outranks an unsigned one and text counts as float, so "2" + "3" is 5.0; a signed value shifted
  // left by an unsigned count becomes unsigned. A float less-than yields 1.0 or 0.0 as a float,
  // while the other comparisons yield a bool.
  const Case cases[] = {
      // Overflow checks.
      {V::kOp_AddS, S(0x7FFFFFFF), S(1), 0, 0, "QebScript::Vmach::AddS : *** FAILURE ***\n\t...signed overflow on add\n"},
      {V::kOp_AddU, U(0xFFFFFFFF), U(1), 0, 0, "QebScript::Vmach::AddU : *** FAILURE ***\n\t...unsigned overflow on add\n"},
      {V::kOp_SubU, U(1), U(2), 0, 0, "QebScript::Vmach::AddU : *** FAILURE ***\n\t...unsigned underflow on subtraction\n"},
      {V::kOp_SubS, S(INT32_MIN), S(1), 0, 0, "QebScript::Vmach::AddS : *** FAILURE ***\n\t...signed underflow on subtraction\n"},
      {V::kOp_MulU, U(0x10000), U(0x10000), 0, 0, "unsigned underflow on multiply"},
      {V::kOp_MulS, S(0x40000), S(-0x40000), 0, 0, "signed underflow on multiply"},
      {V::kOp_MulS, S(0x40000000), S(2), 0, 0, "signed underflow on multiply"},
      {V::kOp_MulS, S(-3), S(4), kS, uint32_t(-12), nullptr},
      {V::kOp_IncU, U(0xFFFFFFFF), None, 0, 0, "unsigned overflow on increment"},
      {V::kOp_IncS, S(INT32_MAX), None, 0, 0, "signed overflow on increment"},
      {V::kOp_DecU, U(0), None, 0, 0, "unsigned underflow on decrement"},
      {V::kOp_DecS, S(INT32_MIN), None, 0, 0, "signed underflow on decrement"},
      {V::kOp_AddF, F(FLT_MAX), F(FLT_MAX), 0, 0, "non-finite value specified"},
      // Division and remainders.
      {V::kOp_DivS, S(-7), S(2), kS, uint32_t(-3), nullptr},
      {V::kOp_DivS, S(INT32_MIN), S(-1), 0, 0, "QebScript::Vmach::DivS : *** FAILURE ***\n\t...signed overflow on division\n"},
      {V::kOp_ModS, S(INT32_MIN), S(-1), 0, 0, "QebScript::Vmach::ModS : *** FAILURE ***\n\t...signed overflow on modulo\n"},
      {V::kOp_DivU, U(1), U(0), 0, 0, "QebScript::Vmach::DivU : *** FAILURE ***\n\t...unsigned division by zero\n"},
      {V::kOp_DivS, S(1), S(0), 0, 0, "QebScript::Vmach::DivS : *** FAILURE ***\n\t...signed division by zero\n"},
      {V::kOp_DivF, F(1), F(0), 0, 0, "QebScript::Vmach::DivF : *** FAILURE ***\n\t...floating point division by zero\n"},
      {V::kOp_ModU, U(1), U(0), 0, 0, "QebScript::Vmach::ModU : *** FAILURE ***\n\t...unsigned modulo by zero\n"},
      {V::kOp_ModS, S(1), S(0), 0, 0, "QebScript::Vmach::ModS : *** FAILURE ***\n\t...signed modulo by zero\n"},
      {V::kOp_ModF, F(1), F(0), 0, 0, "QebScript::Vmach::ModF : *** FAILURE ***\n\t...floating point modulo by zero\n"},
      {V::kOp_ModS, S(-7), S(3), kS, 2, nullptr},
      {V::kOp_ModS, S(7), S(3), kS, 1, nullptr},
      {V::kOp_ModU, U(7), U(3), kU, 1, nullptr},
      {V::kOp_ModF, F(-1.0f), F(4.0f), kF, f(3.0f), nullptr},
      {V::kOp_ModF, F(5.5f), F(2.0f), kF, f(1.5f), nullptr},
      {V::kOp_Mod, S(-7), S(3), kS, 2, nullptr},
      // Shifts.
      {V::kOp_ShlS, S(1), S(-1), 0, 0, "QebScript::Vmach::ShrS : *** FAILURE ***\n\t...negative shifts are undefined\n"},
      {V::kOp_ShlS, S(1), S(32), 0, 0, "QebScript::Vmach::ShlS : *** FAILURE ***\n\t...shifts of 32 or greater"},
      {V::kOp_ShlU, U(1), U(32), 0, 0, "QebScript::Vmach::ShlU : *** FAILURE ***\n\t...shifts of 32 or greater"},
      {V::kOp_ShrU, U(1), U(40), 0, 0, "QebScript::Vmach::ShrU : *** FAILURE ***\n\t...shifts of 32 or greater"},
      {V::kOp_ShlS, S(-1), S(31), kS, 0x80000000u, nullptr},
      {V::kOp_ShrS, S(-8), S(1), kS, uint32_t(-4), nullptr},
      {V::kOp_ShrU, U(0x80000000u), U(31), kU, 1, nullptr},
      {V::kOp_Shl, S(1), S(3), kS, 8, nullptr},
      {V::kOp_Shl, S(1), U(3), kU, 8, nullptr},
      // Negation and logic.
      {V::kOp_NegS, S(INT32_MIN), None, kS, 0x80000000u, nullptr},
      {V::kOp_NegU, U(1), None, kU, 0xFFFFFFFFu, nullptr},
      {V::kOp_NegF, F(2.0f), None, kF, f(-2.0f), nullptr},
      {V::kOp_Neg, B(true), None, kB, 0, nullptr},
      {V::kOp_Neg, S(5), None, kS, uint32_t(-5), nullptr},
      {V::kOp_Not, U(0), None, kU, 0xFFFFFFFFu, nullptr},
      {V::kOp_Not, B(false), None, kB, 1, nullptr},
      {V::kOp_XorB, B(true), B(true), kB, 0, nullptr},
      {V::kOp_And, S(6), U(3), kS, 2, nullptr},
      {V::kOp_Or, B(false), U(1), kB, 1, nullptr},
      {V::kOp_Inc, F(1.5f), None, kF, f(2.5f), nullptr},
      {V::kOp_Dec, U(3), None, kU, 2, nullptr},
      // Generic arithmetic picks its member by the operands' kinds.
      {V::kOp_Add, S(3), U(4), kS, 7, nullptr},
      {V::kOp_Add, T("1.5"), F(1.0f), kF, f(2.5f), nullptr},
      {V::kOp_Add, U(2), U(3), kU, 5, nullptr},
      {V::kOp_Add, T("2"), T("3"), kF, f(5.0f), nullptr},
      {V::kOp_Sub, S(2), S(5), kS, uint32_t(-3), nullptr},
      {V::kOp_Mul, F(1.5f), S(2), kF, f(3.0f), nullptr},
      {V::kOp_Div, U(9), S(2), kS, 4, nullptr},
      // Comparisons.
      {V::kOp_Eq, T("Abc"), T("aBC"), kB, 1, nullptr},
      {V::kOp_Ne, T("Abc"), T("abd"), kB, 1, nullptr},
      {V::kOp_Eq, S(3), U(3), kB, 1, nullptr},
      {V::kOp_Eq, B(true), B(false), kB, 0, nullptr},
      {V::kOp_Le, S(2), S(3), kB, 1, nullptr},
      {V::kOp_Le, U(3), U(3), kB, 1, nullptr},
      {V::kOp_Le, F(3.5f), U(3), kB, 0, nullptr},
      {V::kOp_Lt, F(1.0f), F(2.0f), kF, f(1.0f), nullptr},
      {V::kOp_LtF, F(2.0f), F(1.0f), kF, f(0.0f), nullptr},
      {V::kOp_LtU, U(1), U(2), kB, 1, nullptr},
      {V::kOp_Ge, S(-1), S(-1), kB, 1, nullptr},
      {V::kOp_Gt, U(1), S(2), kB, 0, nullptr},
      {V::kOp_GtF, F(2.5f), F(2.0f), kB, 1, nullptr},
      // Operand conversions that fail fail the instruction.
      {V::kOp_AddU, S(-1), U(1), 0, 0, "'-1' cannot be converted to an unsigned integer"},
      {V::kOp_EqT, T("x"), None, 0, 0, "QebScript::Stack::Pop : *** FAILURE ***\n\t...stack underflow\n"},
  };
  for (const Case& c : cases) {
    ChunkAssembler a;
    Emit(a, c.left);
    Emit(a, c.right);
    a.Op(c.op);
    a.Op(V::kOp_Halt);
    auto vm = Make(a);
    ASSERT_TRUE(vm);
    // The row number comes from pointer arithmetic, which works only because c refers to the array
    // element and is not a copy.
    const std::string where = "op " + std::to_string(c.op) + " case " + std::to_string(&c - cases);
    HRESULT hr = vm->Exec(100);
    if (c.kind == 0) {
      EXPECT_EQ(hr, E_FAIL) << where;
      // A failure leaves two messages: the specific one from the instruction and the general
      // runtime failure.
      EXPECT_TRUE(SpoolHas(c.fail)) << where << "\n" << SpoolDump();
      EXPECT_TRUE(SpoolHas("script runtime failure!\n")) << where;
      EXPECT_FALSE(vm->IsRunning()) << where;
    } else {
      ASSERT_EQ(hr, S_OK) << where << "\n" << SpoolDump();
      // One slot is left: the instruction has consumed its operands and pushed a single result.
      ASSERT_EQ(vm->GetStack().GetSp(), 1u) << where;
      const Value& top = vm->GetStack().At(0);
      EXPECT_EQ(top.GetType(), c.kind) << where;
      EXPECT_EQ(top.RawUint(), c.bits) << where;
    }
    // Without this, a message from an earlier row could satisfy the check of a later one.
    ClearSpool();
  }
}

TEST_F(VmachTest, BudgetRunsExactlyThatManyInstructions) {
  // A loop of four instructions counting in static slot 0.
  ChunkAssembler a;
  a.Static(ValueSpec::Uint(0));
  auto top = a.NewLabel();
  a.Bind(top);
  a.Op(V::kOp_PushSsr, 0);
  a.Op(V::kOp_IncU);
  a.Op(V::kOp_PopSsr, 0);
  a.Branch(V::kOp_Bru, top);
  auto vm = Make(a);
  // 1000 instructions at four to a pass are 250 passes, which ends exactly at the top of the loop.
  ASSERT_EQ(vm->Exec(1000), S_OK);
  EXPECT_EQ(vm->GetStatic(0).RawUint(), 250u);
  EXPECT_EQ(vm->GetIpIndex(), 0u);
  // The first three instructions take 2 + 1 + 2 words, so the machine stops in front of the branch
  // at index 5, with the counter already stored.
  ASSERT_EQ(vm->Exec(3), S_OK);
  EXPECT_EQ(vm->GetIpIndex(), 5u);  // at the branch
  EXPECT_EQ(vm->GetStatic(0).RawUint(), 251u);
  // A budget of 0 must run nothing, not even one instruction.
  ASSERT_EQ(vm->Exec(0), S_OK);
  EXPECT_EQ(vm->GetIpIndex(), 5u);
  // The chunk's template is untouched.
  EXPECT_EQ(vm->GetChunk()->GetStaticBegin()[0].RawUint(), 0u);
}

TEST_F(VmachTest, AtomicSectionsRunPastTheBudget) {
  ChunkAssembler a;
  a.Static(ValueSpec::Uint(0));
  a.Op(V::kOp_BeginAtomic);
  for (int i = 0; i < 5; ++i) {
    a.Op(V::kOp_PushSsr, 0);
    a.Op(V::kOp_IncU);
    a.Op(V::kOp_PopSsr, 0);
  }
  a.Op(V::kOp_EndAtomic);
  // Taken after EndAtomic has been written, so it is the index of the first instruction behind the
  // section.
  const uint32_t after = a.Here();
  a.Op(V::kOp_PushSsr, 0);
  a.Op(V::kOp_Halt);
  auto vm = Make(a);
  // The section is 17 instructions long: the begin, five groups of three and the end. The budget
  // of 3 runs out inside it, yet all five increments have to take effect.
  ASSERT_EQ(vm->Exec(3), S_OK);
  EXPECT_EQ(vm->GetStatic(0).RawUint(), 5u);
  EXPECT_EQ(vm->GetIpIndex(), after);  // stops once the depth is back to 0
  EXPECT_EQ(vm->GetAtomic(), 0);
}

TEST_F(VmachTest, AnEndlessAtomicSectionFailsAtItsLimit) {
  const uint32_t old = Vmach::GetAtomicLimit();
  // The limit is static and shared by all machines, so the old value is kept and put back at the
  // end. The checks in between use EXPECT, which lets the test go on to that last line after a
  // failure.
  Vmach::SetAtomicLimit(1000);
  ChunkAssembler a;
  a.Op(V::kOp_BeginAtomic);
  auto top = a.NewLabel();
  a.Bind(top);
  a.Branch(V::kOp_Bru, top);
  auto vm = Make(a);
  // The loop never leaves the section, so the budget of 10 cannot stop it and only the limit of
  // 1000 does.
  EXPECT_EQ(vm->Exec(10), E_FAIL);
  EXPECT_TRUE(SpoolHas("atomic section ran past its limit"));
  EXPECT_FALSE(vm->IsRunning());
  Vmach::SetAtomicLimit(old);
}

TEST_F(VmachTest, ControlFlowCallsAndYield) {
  ChunkAssembler a;
  auto func = a.NewLabel(), skip = a.NewLabel(), no = a.NewLabel();
  // The argument for func. It lands in slot 0 and is replaced there by the result.
  a.Op(V::kOp_PushU, 20);
  a.Branch(V::kOp_Call, func);
  a.Op(V::kOp_Yield);
  a.Op(V::kOp_PushTrue);
  a.Branch(V::kOp_Brf, no);   // not taken
  a.Op(V::kOp_PushFalse);
  a.Branch(V::kOp_Brf, skip);  // taken
  // Must be skipped: if this ran, an extra 999 would stay on the stack and upset the final count.
  a.Op(V::kOp_PushU, 999);
  a.Bind(skip);
  a.Op(V::kOp_PushTrue);
  a.Branch(V::kOp_Brt, no);
  a.Op(V::kOp_Halt);
  a.Bind(no);
  a.Op(V::kOp_PushU, 7);
  a.Op(V::kOp_Halt);
  // func: doubles bp-relative argument in place and returns.
  a.Bind(func);
  a.Op(V::kOp_EnterBp);
  // Slot 0 holds the argument, slot 1 the return index and slot 2 the saved frame index, so bp is
  // 3 and offset -3 reaches the argument. Doubling 20 there gives the 40 checked below.
  a.Op(V::kOp_PushBp, uint32_t(-3));
  a.Op(V::kOp_PushU, 2);
  a.Op(V::kOp_MulU);
  a.Op(V::kOp_PopBp, uint32_t(-3));
  a.Op(V::kOp_LeaveBp);
  a.Op(V::kOp_Ret);
  auto vm = Make(a);
  ASSERT_EQ(vm->Exec(1000), S_OK) << SpoolDump();
  // The budget of 1000 was far from used up, so it was the yield that returned control, with the
  // fibre still alive.
  EXPECT_TRUE(vm->IsRunning());  // stopped at the yield
  ASSERT_EQ(vm->GetStack().GetSp(), 1u);
  EXPECT_EQ(vm->GetStack().At(0).RawUint(), 40u);
  ASSERT_EQ(vm->Exec(1000), S_OK) << SpoolDump();
  EXPECT_FALSE(vm->IsRunning());
  // The 40 and the 7 remain: each conditional branch has popped the bool that it tested.
  ASSERT_EQ(vm->GetStack().GetSp(), 2u);
  EXPECT_EQ(vm->GetStack().At(1).RawUint(), 7u);
  EXPECT_EQ(vm->Exec(1000), S_OK);  // a finished fibre runs nothing
}

TEST_F(VmachTest, ThrowReturnsToTheHandlerWithItsFrame) {
  ChunkAssembler a;
  auto handler = a.NewLabel(), func = a.NewLabel();
  a.Op(V::kOp_PushU, 1);
  // From here on the program piles up a frame, a return index, a second frame and the value 5. The
  // throw has to discard all of it at once.
  a.Branch(V::kOp_Try, handler);
  a.Op(V::kOp_EnterBp);
  a.Branch(V::kOp_Call, func);
  a.Op(V::kOp_Halt);
  a.Bind(func);
  a.Op(V::kOp_EnterBp);
  a.Op(V::kOp_PushU, 5);
  a.Op(V::kOp_Throw);
  a.Bind(handler);
  a.Op(V::kOp_PushU, 77);
  a.Op(V::kOp_Halt);
  auto vm = Make(a);
  ASSERT_EQ(vm->Exec(1000), S_OK) << SpoolDump();
  const auto& st = vm->GetStack();
  // Only the 1 from before the try and the handler's 77 are left, so the state saved by the try is
  // gone too, along with the handler address.
  ASSERT_EQ(st.GetSp(), 2u);
  EXPECT_EQ(st.GetBp(), 0u);
  EXPECT_EQ(st.GetEp(), 0u);
  EXPECT_EQ(st.At(0).RawUint(), 1u);
  EXPECT_EQ(st.At(1).RawUint(), 77u);
}

TEST_F(VmachTest, EndTryLeavesTheBlock) {
  ChunkAssembler a;
  auto handler = a.NewLabel(), after = a.NewLabel();
  a.Branch(V::kOp_Try, handler);
  a.Op(V::kOp_PushU, 3);
  // Takes the 3 off again, so that the block is left with the stack as it was when the block was
  // entered.
  a.Op(V::kOp_SubSp, 1);
  // Closes the block and jumps over the handler, so the 66 is never pushed and sp is 0 at the end.
  a.Branch(V::kOp_EndTry, after);
  a.Bind(handler);
  a.Op(V::kOp_PushU, 66);
  a.Bind(after);
  a.Op(V::kOp_Throw);  // no block is open any more
  auto vm = Make(a);
  EXPECT_EQ(vm->Exec(1000), E_FAIL);
  EXPECT_EQ(vm->GetStack().GetSp(), 0u);
  EXPECT_TRUE(SpoolHas("QebScript::Stack::LeaveEp : *** FAILURE ***\n\t...there is no exception block to leave\n"));
}

TEST_F(VmachTest, NativeReturningAbortThrows) {
  ChunkAssembler a;
  uint32_t hook = a.Import("QebScriptThrowHook");
  auto handler = a.NewLabel();
  a.Branch(V::kOp_Try, handler);
  // Calls the imported native. Its result makes the machine throw, so the push of 1 that follows
  // must not run.
  a.Global(V::kOp_Trap, hook);
  a.Op(V::kOp_PushU, 1);
  a.Op(V::kOp_Halt);
  a.Bind(handler);
  a.Op(V::kOp_PushU, 2);
  a.Op(V::kOp_Halt);
  auto vm = Make(a);
  ASSERT_EQ(vm->Exec(1000), S_OK) << SpoolDump();
  ASSERT_EQ(vm->GetStack().GetSp(), 1u);
  // 2 is pushed only by the handler, 1 only by the normal path.
  EXPECT_EQ(vm->GetStack().At(0).RawUint(), 2u);
  EXPECT_TRUE(SpoolHas("QebScriptThrowHook : +++ WARNING +++\n\t...throwing an exception\n"));
}

// A global because the hook is a plain function pointer and has no object to carry a count.
int g_nHookCalls = 0;
void CountFailure() { ++g_nHookCalls; }

TEST_F(VmachTest, FailuresEndTheFibreAndCallTheHook) {
  // The hook is static, so the previous one is kept and put back after the loop.
  auto prev = Vmach::SetRuntimeFailureHook(&CountFailure);
  g_nHookCalls = 0;
  struct Case {
    const char* what;
    // A plain function pointer is enough, since none of the lambdas below captures anything.
    void (*build)(ChunkAssembler&);
    const char* message;
  } cases[] = {
      {"invalid op code 5", [](ChunkAssembler& a) { a.Op(5); }, "invalid op code in script"},
      {"invalid op code 241", [](ChunkAssembler& a) { a.Op(241); }, "invalid op code in script"},
      {"invalid op code 207", [](ChunkAssembler& a) { a.Op(207); }, "invalid op code in script"},
      {"even op code", [](ChunkAssembler& a) { a.Op(100); }, "invalid op code in script"},
      {"running off the end", [](ChunkAssembler& a) { a.Op(V::kOp_Nop); },
       "instruction pointer is outside of the code segment"},
      {"operand past the end", [](ChunkAssembler& a) { a.Word(V::kOp_PushU); },
       "instruction pointer is outside of the code segment"},
      {"branch operand not rebased", [](ChunkAssembler& a) { a.Op(V::kOp_Bru, 0); },
       "invalid destination address for bru"},
      {"call operand not rebased", [](ChunkAssembler& a) { a.Op(V::kOp_Call, 0); },
       "invalid destination address for call"},
      {"return to nowhere",
       [](ChunkAssembler& a) {
         a.Op(V::kOp_PushU, 1000);
         a.Op(V::kOp_Ret);
       },
       "invalid destination address for return"},
      {"throw to a bad handler",
       [](ChunkAssembler& a) {
         // Try accepts the unlinked address. It is checked only when the throw wants to jump
         // there.
         a.Op(V::kOp_Try, 0);
         a.Op(V::kOp_Throw);
       },
       "invalid destination address for throw"},
      {"native operand not linked", [](ChunkAssembler& a) { a.Op(V::kOp_Trap, 0); }, "not a native function"},
      {"global operand not linked", [](ChunkAssembler& a) { a.Op(V::kOp_PushG, 0); }, "not a global value"},
      {"static index past the segment", [](ChunkAssembler& a) { a.Op(V::kOp_PushSsr, 0); },
       "QebScript::Vmach::PushSsr : *** FAILURE ***\n\t...static segment relative offset out of range\n"},
      {"static pop past the segment",
       [](ChunkAssembler& a) {
         // Gives the pop something to take, so that the failure comes from the static index and
         // not from an empty stack.
         a.Op(V::kOp_PushU0);
         a.Op(V::kOp_PopSsr, 3);
       },
       "QebScript::Vmach::PopSsr : *** FAILURE ***\n\t...static segment relative offset out of range\n"},
      {"inline offset at the end",
       [](ChunkAssembler& a) {
         // The text and its NUL take four bytes, so this is the first offset behind the inline
         // buffer.
         uint32_t size = a.Inline("abc") + 4;
         a.Op(V::kOp_PushT, size);
       },
       "QebScript::Vmach::PushT : *** FAILURE ***\n\t...inline buffer offset out of range\n"},
      {"PopBp outside the stack",
       [](ChunkAssembler& a) {
         a.Op(V::kOp_PushU0);
         a.Op(V::kOp_PopBp, 4);
       },
       "out-of-bounds bp-relative offset"},
      {"non-finite float operand", [](ChunkAssembler& a) { a.Op(V::kOp_PushF, 0x7F800000u); },
       "non-finite value specified"},
      {"stack overflow", [](ChunkAssembler& a) { a.Op(V::kOp_AddSp, 0xFFFFFFFFu); }, "stack overflow"},
      {"leave a frame never entered", [](ChunkAssembler& a) { a.Op(V::kOp_LeaveBp); },
       "there is no stack frame to leave"},
  };
  int expectedCalls = 0;
  for (const auto& c : cases) {
    ChunkAssembler a;
    c.build(a);
    auto vm = Make(a);
    ASSERT_TRUE(vm) << c.what;
    EXPECT_EQ(vm->Exec(100), E_FAIL) << c.what;
    EXPECT_FALSE(vm->IsRunning()) << c.what;
    EXPECT_TRUE(SpoolHas(c.message)) << c.what << "\n" << SpoolDump();
    // The hook must run exactly once for each failure, even when a failure leaves several
    // messages.
    EXPECT_EQ(g_nHookCalls, ++expectedCalls) << c.what;
    ClearSpool();
  }
  Vmach::SetRuntimeFailureHook(prev);

  // A chunk without code gives a fibre that has finished already.
  auto empty = Make(ChunkAssembler());
  EXPECT_FALSE(empty->IsRunning());
  EXPECT_EQ(empty->Exec(100), S_OK);
}

TEST_F(VmachTest, TextsGlobalsAndStatics) {
  ChunkAssembler a;
  uint32_t g = a.Export("Counter", ValueSpec::Uint(10));
  a.Static(ValueSpec::Text("st"));
  a.PushText("Hello");
  a.Global(V::kOp_PushG, g);
  a.Op(V::kOp_IncU);
  // Writes to the shared store and not to the machine: the exported 10 becomes 11 and is found
  // there below, under a name in another case.
  a.Global(V::kOp_PopG, g);
  a.Op(V::kOp_PushSsr, 0);
  a.Op(V::kOp_Halt);
  auto vm = Make(a);
  ASSERT_EQ(vm->Exec(100), S_OK) << SpoolDump();
  ASSERT_EQ(vm->GetStack().GetSp(), 2u);
  EXPECT_STREQ(vm->GetStack().At(0).RawText(), "Hello");
  EXPECT_STREQ(vm->GetStack().At(1).RawText(), "st");
  EXPECT_EQ(QebScript::GetStore()->Find(NameKey("counter"))->RawUint(), 11u);

  // An inline text without its NUL ends at the buffer's end.
  ChunkAssembler b;
  b.InlineRaw("abc");
  // Offset 1 starts inside the text, past the 'a', which gives "bc".
  b.Op(V::kOp_PushT, 1);
  b.Op(V::kOp_Halt);
  auto vm2 = Make(b);
  ASSERT_EQ(vm2->Exec(100), S_OK) << SpoolDump();
  EXPECT_STREQ(vm2->GetStack().At(0).RawText(), "bc");
}

TEST_F(VmachTest, AsynchEntriesRunOnTheFibreStack) {
  ChunkAssembler a;
  auto wait = a.NewLabel(), ping = a.NewLabel();
  a.Bind(wait);
  a.Op(V::kOp_Yield);
  a.Branch(V::kOp_Bru, wait);
  a.Bind(ping);
  a.Op(V::kOp_PushU, 9);
  a.Op(V::kOp_Halt);
  // The same name is registered twice on purpose: one call has to run both entries.
  a.Asynch("Ping", ping);
  a.Asynch("Ping", ping);
  a.Recode(wait);
  auto vm = Make(a);
  // The yield ends this run after a single instruction, so the fibre waits at the branch, at index
  // 1.
  ASSERT_EQ(vm->Exec(5), S_OK);
  EXPECT_TRUE(vm->IsAtRecode() || vm->GetIpIndex() == 1u);
  const uint32_t ip = vm->GetIpIndex();
  // Each entry pushes a 9 and halts. That halt ends only the entry: the fibre keeps its position
  // and goes on running.
  ASSERT_EQ(vm->ExecAsynch(NameKey("PING")), S_OK);
  EXPECT_EQ(vm->GetStack().GetSp(), 2u);  // both entries ran
  EXPECT_EQ(vm->GetIpIndex(), ip);
  EXPECT_TRUE(vm->IsRunning());
  // A name without entries is not an error and leaves the stack alone.
  ASSERT_EQ(vm->ExecAsynch(NameKey("other")), S_OK);
  EXPECT_EQ(vm->GetStack().GetSp(), 2u);
}

TEST_F(VmachTest, SaveLoadRestoresPositionStaticsAndStack) {
  ChunkAssembler a;
  a.Static(ValueSpec::Uint(0));
  a.Static(ValueSpec::Text("s"));
  auto top = a.NewLabel();
  a.Bind(top);
  a.Op(V::kOp_PushSsr, 0);
  a.Op(V::kOp_IncU);
  a.Op(V::kOp_PopSsr, 0);
  a.PushText("t");
  a.Op(V::kOp_Yield);
  a.Branch(V::kOp_Bru, top);
  auto vm = Make(a);
  vm->Exec(1000);
  // Each of the two runs goes as far as the yield, so static slot 0 is 2 and two texts lie on the
  // stack.
  vm->Exec(1000);
  MemoryWriter w;
  ASSERT_EQ(vm->Save(w.Get()), S_OK);
  // The copy is built on the same chunk as the original. It starts fresh, so everything compared
  // below has to come from the stream.
  Vmach copy(QebScript::GetStore(), vm->GetChunk());
  MemoryReader r(w.Bytes());
  ASSERT_EQ(copy.Load(r.Get()), S_OK);
  EXPECT_EQ(copy.GetIpIndex(), vm->GetIpIndex());
  EXPECT_EQ(copy.GetStatic(0).RawUint(), 2u);
  EXPECT_EQ(copy.GetStack().GetSp(), vm->GetStack().GetSp());
  MemoryWriter again;
  ASSERT_EQ(copy.Save(again.Get()), S_OK);
  // Saving the copy must give identical bytes, which also covers state that the checks above do
  // not read.
  EXPECT_EQ(again.Bytes(), w.Bytes());
  // Both continue the same way.
  vm->Exec(1000);
  copy.Exec(1000);
  EXPECT_EQ(copy.GetStatic(0).RawUint(), vm->GetStatic(0).RawUint());

  // An instruction index past the code is refused and changes nothing.
  ByteWriter bad;
  bad.U32(0xFFFFFFFFu);
  // The instruction index, far beyond the few words of code in this chunk.
  bad.U32(1000);
  MemoryReader rb(bad.Bytes());
  EXPECT_EQ(copy.Load(rb.Get()), E_FAIL);
  // Both machines have run the same steps since the load, so equal positions show that the refused
  // stream did not move the copy.
  EXPECT_EQ(copy.GetIpIndex(), vm->GetIpIndex());
}

}  // namespace
