/*
 * Interprets the 32-bit code words of a Chunk as a stack machine that a caller advances in slices
 * of instructions. Exec takes a word at m_Ip and hands it to Step, which looks up its class in a
 * constant table and either runs it or passes it on: Generic picks an operation by the kinds of
 * its operands, and Typed pops, checks and computes. Operands, return indexes and handler indexes
 * share m_Stack, while m_Static holds the machine's own statics. A failing step stops Exec, which
 * reports it, calls the failure hook and halts the machine. Save and Load carry the state as
 * indexes, so Load needs the matching chunk bound first.
 */
#include "qeb/qebscript/Vmach.h"

#include <cmath>
#include <cstring>
#include <string>

#include "qeb/qebscript/Chunk.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/qebscript/Store.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysByteOrder.h"

namespace QebScript {

namespace {

// The unsigned less-or-equal: only a step of the generic Le, never an
// instruction of its own (its code is invalid in the table).
constexpr uint32_t kStep_LeU = 241;

// Decides which member runs an opcode: Step itself for control, Typed for operations on a fixed
// kind, Generic for those that choose a kind at run time. Invalid is zero, so table entries that
// the constructor leaves alone are refused.
enum OpClass : uint8_t { kClass_Invalid = 0, kClass_Control = 1, kClass_Typed = 2, kClass_Generic = 3 };

// Built at compile time and indexed by opcode. The opcodes entered are odd and the highest is 261,
// so even words below 264 stay invalid, and readers must test the bound of 264 before they index.
struct OpTable {
  uint8_t cls[264] = {};
  bool operand[264] = {};
  constexpr OpTable() {
    const uint32_t control[] = {1, 3, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43,
                                45, 47, 49, 51, 53, 55, 57, 59, 61, 63, 65, 83, 85, 87, 93, 95};
    for (uint32_t op : control) cls[op] = kClass_Control;
    const uint32_t withOperand[] = {11, 13, 15, 21, 23, 31, 35, 45, 51, 57, 59, 61, 63, 65, 83, 85, 87, 93, 95};
    for (uint32_t op : withOperand) operand[op] = true;
    // Order matters from here on: the loop marks the whole odd range as typed, then the generic
    // opcodes overwrite their entries, and last 207 and 241 are taken out again. Clearing those
    // two before the loop would have no effect.
    for (uint32_t op = 97; op <= 261; op += 2) cls[op] = kClass_Typed;
    const uint32_t generic[] = {103, 111, 119, 127, 133, 139, 147, 155, 163, 171,
                                179, 187, 195, 203, 217, 229, 237, 245, 253, 261};
    for (uint32_t op : generic) cls[op] = kClass_Generic;
    cls[207] = kClass_Invalid;
    cls[241] = kClass_Invalid;
  }
};
constexpr OpTable kOps;

// The hook and the limit are plain globals shared by the machines, not state of one Vmach, and
// nothing here synchronizes access to them.
Vmach::FailureHook g_pfnFailureHook = nullptr;
uint32_t g_nAtomicLimit = 1u << 24;

// Reads the type through Target() and not from the value directly, so Generic chooses by the kind
// of whatever Target() yields.
uint32_t KindOf(const Value& v) noexcept { return v.Target().GetType(); }

}  // namespace

// True when the word after the opcode belongs to it. Code that walks a chunk must step two words
// for such an opcode, as Step does by calling Operand.
bool Vmach::HasOperand(uint32_t uOp) noexcept { return uOp < 264 && kOps.operand[uOp]; }

bool Vmach::IsValidOp(uint32_t uOp) noexcept { return uOp < 264 && kOps.cls[uOp] != kClass_Invalid; }

// Returns the hook that was set before, so that a caller can put it back later. Null is accepted
// and means no hook, since Exec tests it before the call.
Vmach::FailureHook Vmach::SetRuntimeFailureHook(FailureHook pfnHook) noexcept {
  FailureHook prev = g_pfnFailureHook;
  g_pfnFailureHook = pfnHook;
  return prev;
}

void Vmach::SetAtomicLimit(uint32_t nInstructions) noexcept { g_nAtomicLimit = nInstructions; }

uint32_t Vmach::GetAtomicLimit() noexcept { return g_nAtomicLimit; }

// The chunk's initial statics are copied into m_Static, and PopSsr writes to that copy. Their
// count stays fixed from here on, which Rebind and Load rely on.
Vmach::Vmach(Store* pStore, Chunk* pChunk) : m_Store(pStore), m_Chunk(pChunk) {
  if (m_Chunk) {
    m_Static.assign(m_Chunk->GetStaticBegin(), m_Chunk->GetStaticEnd());
    m_Ip = m_Chunk->GetCodeBegin();
  }
}

// Tells whether the next instruction to run is the one at the chunk's recode position. A halted
// machine, or a chunk without such a position, gives false.
bool Vmach::IsAtRecode() const noexcept {
  if (!m_Chunk || !m_Ip || m_Chunk->GetRecode() == Chunk::kNoRecode) return false;
  return m_Ip == m_Chunk->GetCodeBegin() + m_Chunk->GetRecode();
}

// Moves the machine to another chunk while keeping its stack and statics, so the static counts
// must agree. An ip of 0xFFFFFFFF means halted; otherwise it must name an existing word: with a
// code size of 10, 9 is accepted and 10 refused. Both checks come before the first assignment, so
// a refused call changes nothing. Return and handler positions on the stack are indexes, not
// pointers, and are from now on taken relative to the new code.
HRESULT Vmach::Rebind(Chunk* pChunk, uint32_t ip) {
  if (!pChunk) return E_FAIL;
  if ((ip != 0xFFFFFFFFu && ip >= pChunk->GetCodeSize()) || pChunk->GetStaticCount() != m_Static.size()) return E_FAIL;
  m_Chunk = pChunk;
  m_Ip = ip == 0xFFFFFFFFu ? nullptr : pChunk->GetCodeBegin() + ip;
  return S_OK;
}

// Gives the position in words from the start of the code, or 0xFFFFFFFF when halted, the same
// marker that Rebind and Load accept.
uint32_t Vmach::GetIpIndex() const noexcept {
  return m_Ip ? uint32_t(m_Ip - m_Chunk->GetCodeBegin()) : 0xFFFFFFFFu;
}

// The message goes in as an argument of "%s", so a percent sign in it is not taken as a format.
// The fixed E_FAIL result lets callers report and return in one statement.
HRESULT Vmach::Fail(const char* pszMessage) {
  Spool::Report(kSpool_Failure, "%s", pszMessage);
  return E_FAIL;
}

// Fetches the word at m_Ip together with its relocation tag. The tags run parallel to the code, so
// the tag has to be read before m_Ip moves on. Returns false when an opcode that needs an operand
// is the last word of the code.
bool Vmach::Operand(uint32_t& uWord, uint8_t& uReloc) {
  const uint32_t* pBegin = m_Chunk->GetCodeBegin();
  if (m_Ip >= m_Chunk->GetCodeEnd()) return false;
  uReloc = m_Chunk->GetRelocs()[m_Ip - pBegin];
  uWord = *m_Ip++;
  return true;
}

// Final step of branches, calls, returns and throws. An index popped by Ret or DoThrow carries no
// relocation tag, so this range test is the one check it gets.
HRESULT Vmach::JumpIndex(uint32_t uIndex, const char* pszMessage) {
  // A target equal to the code's end is accepted here and fails as an
  // instruction pointer outside the code.
  if (uIndex > m_Chunk->GetCodeSize()) return Fail(pszMessage);
  m_Ip = m_Chunk->GetCodeBegin() + uIndex;
  return S_OK;
}

HRESULT Vmach::Jump(uint8_t uReloc, uint32_t uWord, const char* pszMessage) {
  // Only a rebased word holds a code position.
  if (uReloc != Chunk::kReloc_Code) return Fail(pszMessage);
  return JumpIndex(uWord, pszMessage);
}

// Undoes kOp_Try in reverse: LeaveEp closes the section that EnterEp opened, which leaves the
// handler index pushed before it on top to be popped and jumped to. A handler stored as 0xFFFFFFFF
// is refused by JumpIndex.
HRESULT Vmach::DoThrow() {
  HRESULT hr = m_Stack.LeaveEp();
  if (FAILED(hr)) return hr;
  uint32_t uIndex = 0;
  if (FAILED(hr = m_Stack.Pop(uIndex))) return hr;
  return JumpIndex(uIndex, "QebScript::Vmach::Throw : *** FAILURE ***\n\t...invalid destination address for throw\n");
}

// The text is obtained from out, so the caller supplies that Value and keeps it for as long as it
// uses pszText.
HRESULT Vmach::PopText(Value& out, const char*& pszText) {
  HRESULT hr = m_Stack.Pop(out);
  if (FAILED(hr)) return hr;
  return out.GetText(pszText);
}

// Runs up to nCount instructions; an operand word is not counted, as Step consumes it. With nCount
// 2 and a row of Nops, two run and m_Ip rests on the third for the next call. Inside an atomic
// section the budget does not stop the loop, which goes on until the section closes or the limit
// is passed.
HRESULT Vmach::Exec(uint32_t nCount) {
  // A halted machine has a null m_Ip, and running it again is a success that does nothing.
  if (!m_Ip) return S_OK;
  if (!m_Chunk) {
    m_Ip = nullptr;
    return E_FAIL;
  }
  const uint32_t* const pBegin = m_Chunk->GetCodeBegin();
  const uint32_t* const pEnd = m_Chunk->GetCodeEnd();
  m_Ic = nCount;
  HRESULT hr = S_OK;
  // Counts the instructions begun after the budget ran out, for this call alone. With a limit of
  // 2, two more may run and the third attempt fails.
  uint32_t nOver = 0;
  if (m_Ip < pBegin || m_Ip >= pEnd) {
    hr = Fail("QebScript::Vmach::Exec : *** FAILURE ***\n\t...instruction pointer is outside of the code segment\n");
  } else {
    for (;;) {
      if (m_Ic == 0) {
        if (m_Atomic == 0) return hr;
        // Past the budget inside an atomic section.
        if (++nOver > g_nAtomicLimit) {
          hr = Fail("QebScript::Vmach::Exec : *** FAILURE ***\n\t...atomic section ran past its limit\n");
          break;
        }
      } else {
        --m_Ic;
      }
      const uint32_t uOp = *m_Ip++;
      hr = Step(uOp);
      if (FAILED(hr)) break;
      if (!m_Ip) {
        // Halt clears m_Ip and m_Ic together, which this relies on.
        QEB_ASSERT(m_Ic == 0);
        return hr;
      }
      // Checked after each step and before the budget is looked at again, so the fetch at the top
      // of the loop stays inside the code. Code that runs off its end, even with Yield as its last
      // word, fails here.
      if (m_Ip < pBegin || m_Ip >= pEnd) {
        hr = Fail("QebScript::Vmach::Exec : *** FAILURE ***\n\t...instruction pointer is outside of the code segment\n");
        break;
      }
    }
  }
  // Reached on failure only. The hook runs while m_Ip still has its value; after that the machine
  // is halted, so a later Exec returns S_OK without running anything.
  Spool::Report(kSpool_Failure, "script runtime failure!\n");
  if (g_pfnFailureHook) g_pfnFailureHook();
  m_Ip = nullptr;
  return hr;
}

// Runs the handlers registered under key in table order, each until it halts, yields or fails, and
// returns S_OK if there are none. They use the same stack and statics as the main script, and the
// main position is put back after each. A halted machine can still run them, since m_Ip is set
// from the table.
HRESULT Vmach::ExecAsynch(NameKey key) {
  if (!m_Chunk) return E_FAIL;
  for (const auto* p = m_Chunk->GetAsynchBegin(); p != m_Chunk->GetAsynchEnd(); ++p) {
    if (p->first != key) continue;
    const uint32_t* pSaved = m_Ip;
    m_Ip = m_Chunk->GetCodeBegin() + p->second;
    HRESULT hr = Exec(0xFFFFFFFFu);
    m_Ip = pSaved;
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Runs one instruction whose opcode Exec has already fetched, so m_Ip points at the word after it.
HRESULT Vmach::Step(uint32_t uOp) {
  const uint8_t cls = uOp < 264 ? kOps.cls[uOp] : uint8_t(kClass_Invalid);
  if (cls == kClass_Typed) return Typed(uOp);
  if (cls == kClass_Generic) return Generic(uOp);
  if (cls != kClass_Control) return Fail("QebScript::Vmach::Exec : *** FAILURE ***\n\t...invalid op code in script\n");

  uint32_t w = 0;
  uint8_t reloc = Chunk::kReloc_None;
  // The operand is taken before the switch, so m_Ip is already at the next instruction in the
  // cases below. Branches not taken and the return index of Call depend on this.
  if (kOps.operand[uOp] && !Operand(w, reloc))
    return Fail("QebScript::Vmach::Exec : *** FAILURE ***\n\t...instruction pointer is outside of the code segment\n");

  HRESULT hr = S_OK;
  switch (uOp) {
    case kOp_Nop:
      return S_OK;
    case kOp_Halt:
      m_Ip = nullptr;
      m_Ic = 0;
      return S_OK;
    case kOp_Yield:
      // Spends the rest of the budget so that Exec returns before the next instruction. In an
      // atomic section this takes effect once the section has closed.
      m_Ic = 0;
      return S_OK;
    case kOp_Break:
      // A breakpoint for an attached debugger; without one it does nothing.
      return S_OK;
    case kOp_Bru:
      return Jump(reloc, w, "QebScript::Vmach::Call : *** FAILURE ***\n\t...invalid destination address for bru\n");
    case kOp_Brt:
    case kOp_Brf: {
      bool b = false;
      if (FAILED(hr = m_Stack.Pop(b))) return hr;
      // Returns without jumping when the condition does not match the opcode. For Brf with false
      // on the stack, false != false does not hold and the jump is taken; for Brt with false,
      // execution goes on after the operand.
      if (b != (uOp == kOp_Brt)) return S_OK;
      return Jump(reloc, w,
                  uOp == kOp_Brt
                      ? "QebScript::Vmach::Call : *** FAILURE ***\n\t...invalid destination address for brt\n"
                      : "QebScript::Vmach::Call : *** FAILURE ***\n\t...invalid destination address for brf\n");
    }
    case kOp_EnterBp:
      return m_Stack.EnterBp();
    case kOp_LeaveBp:
      return m_Stack.LeaveBp();
    case kOp_Trap: {
      // The store is tested as well, because it is dereferenced for the native function below.
      if (reloc != Chunk::kReloc_Trap || !m_Store)
        return Fail("QebScript::Vmach::Trap : *** FAILURE ***\n\t...the operand is not a native function\n");
      Trap pfn = m_Chunk->GetTrapLink(w);
      if (!pfn) return Fail("QebScript::Vmach::Trap : *** FAILURE ***\n\t...the operand is not a native function\n");
      hr = pfn(m_Stack, *m_Store);
      // A native function raises a script exception by returning E_ABORT, which goes to the
      // handler of the open try. Its other failure codes end the run.
      if (hr == E_ABORT) return DoThrow();
      return hr;
    }
    case kOp_Call: {
      static const char* const kBad =
          "QebScript::Vmach::Call : *** FAILURE ***\n\t...invalid destination address for call\n";
      // Tested before the push, so a refused call leaves no return index behind.
      if (reloc != Chunk::kReloc_Code || w > m_Chunk->GetCodeSize()) return Fail(kBad);
      // The index saved is that of the word after the operand: a call at 10 with its operand at 11
      // pushes 12. Ret pops it again, so the called code must leave it on top of the stack.
      if (FAILED(hr = m_Stack.Push(uint32_t(m_Ip - m_Chunk->GetCodeBegin())))) return hr;
      return JumpIndex(w, kBad);
    }
    case kOp_Ret: {
      uint32_t uIndex = 0;
      if (FAILED(hr = m_Stack.Pop(uIndex))) return hr;
      return JumpIndex(uIndex, "QebScript::Vmach::Ret : *** FAILURE ***\n\t...invalid destination address for return\n");
    }
    case kOp_BeginAtomic:
      // A depth, not a flag, so sections can nest: after two begins and one end the code is still
      // atomic.
      ++m_Atomic;
      return S_OK;
    case kOp_EndAtomic:
      --m_Atomic;
      return S_OK;
    case kOp_Try: {
      // An operand that is no code position gives a handler index that a
      // later throw refuses.
      uint32_t uHandler = reloc == Chunk::kReloc_Code ? w : 0xFFFFFFFFu;
      if (FAILED(hr = m_Stack.Push(uHandler))) return hr;
      // The handler index must be on the stack before the section is entered, because DoThrow and
      // EndTry both leave the section first and then take the index off.
      return m_Stack.EnterEp();
    }
    case kOp_Throw:
      return DoThrow();
    case kOp_EndTry:
      if (FAILED(hr = m_Stack.LeaveEp())) return hr;
      // Drops the handler index pushed by Try, which is not needed when the section ends without a
      // throw.
      if (FAILED(hr = m_Stack.SubSp(1))) return hr;
      return Jump(reloc, w, "QebScript::Vmach::EndTry : *** FAILURE ***\n\t...invalid destination address for endtry\n");
    case kOp_PushTrue:
      return m_Stack.PushRawBool(true);
    case kOp_PushFalse:
      return m_Stack.PushRawBool(false);
    case kOp_PushU0:
      return m_Stack.PushRawUint(0);
    case kOp_PushU1:
      return m_Stack.PushRawUint(1);
    case kOp_PushU:
      return m_Stack.PushRawUint(w);
    case kOp_PushS0:
      return m_Stack.PushRawSint(0);
    case kOp_PushS1:
      return m_Stack.PushRawSint(1);
    case kOp_PushS:
      return m_Stack.PushRawSint(int32_t(w));
    case kOp_PushF0:
      return m_Stack.Push(0.0f);
    case kOp_PushF1:
      return m_Stack.Push(1.0f);
    case kOp_PushF:
      // The operand holds the bit pattern of the float, not a number to convert: 0x3F800000 gives
      // 1.0f.
      return m_Stack.Push(sys::BitsFloat(w));
    case kOp_PushT: {
      const uint32_t size = m_Chunk->GetInlineSize();
      if (w >= size)
        return Fail("QebScript::Vmach::PushT : *** FAILURE ***\n\t...inline buffer offset out of range\n");
      // The text ends at its NUL, or at the end of the buffer.
      const char* p = m_Chunk->GetInlineBegin() + w;
      // The search is bounded by the bytes left in the buffer, so a text without a terminator is
      // not read past the end. For a size of 8 and an offset of 5, at most 3 bytes are looked at.
      const void* pNul = std::memchr(p, 0, size - w);
      Value v;
      if (pNul) {
        v.SetText(p);
      } else {
        // The copy supplies the terminating NUL that the buffer lacks.
        std::string text(p, size - w);
        v.SetText(text.c_str());
      }
      return m_Stack.Push(v);
    }
    case kOp_PushG:
      if (reloc != Chunk::kReloc_Value)
        return Fail("QebScript::Vmach::PushG : *** FAILURE ***\n\t...the operand is not a global value\n");
      // For a word with this tag, w is an index into the chunk's value links, so globals are
      // reached through the chunk and not through m_Static.
      return m_Stack.Push(*m_Chunk->GetValueLink(w));
    case kOp_PopG:
      if (reloc != Chunk::kReloc_Value)
        return Fail("QebScript::Vmach::PopG : *** FAILURE ***\n\t...the operand is not a global value\n");
      return m_Stack.Pop(*m_Chunk->GetValueLink(w));
    case kOp_PushSsr:
      if (w >= m_Static.size())
        return Fail("QebScript::Vmach::PushSsr : *** FAILURE ***\n\t...static segment relative offset out of range\n");
      return m_Stack.Push(m_Static[w]);
    case kOp_PopSsr:
      if (w >= m_Static.size())
        return Fail("QebScript::Vmach::PopSsr : *** FAILURE ***\n\t...static segment relative offset out of range\n");
      return m_Stack.Pop(m_Static[w]);
    case kOp_PushBp:
      // The operand is a signed offset: the word 0xFFFFFFFF means -1.
      return m_Stack.PushBp(int32_t(w));
    case kOp_PopBp:
      return m_Stack.PopBp(int32_t(w));
    case kOp_AddSp:
      return m_Stack.AddSp(w);
    case kOp_SubSp:
      return m_Stack.SubSp(w);
    default:
      return Fail("QebScript::Vmach::Exec : *** FAILURE ***\n\t...invalid op code in script\n");
  }
}

// Chooses the typed operation from the kinds of the operands without popping them, then lets Typed
// convert and compute. Each case ranks the kinds in its own order, so a mixed pair is handled by
// the kind ranked first.
HRESULT Vmach::Generic(uint32_t uOp) {
  enum : uint32_t { B = Value::kType_Bool, T = Value::kType_Text, U = Value::kType_Uint, S = Value::kType_Sint,
                    F = Value::kType_Float };
  // Counted from the base pointer, so that values below the current frame are not looked at as
  // operands.
  const uint32_t depth = m_Stack.GetSp() - m_Stack.GetBp();
  const bool bUnary = uOp == kOp_Not || uOp == kOp_Neg || uOp == kOp_Inc || uOp == kOp_Dec;
  // With too few operands the typed member reports the underflow.
  uint32_t l = Value::kType_Undef, r = Value::kType_Undef;
  if (bUnary) {
    if (depth >= 1) l = KindOf(m_Stack.Top(0));
  } else if (depth >= 2) {
    // The left operand was pushed first and lies below the right one.
    l = KindOf(m_Stack.Top(1));
    r = KindOf(m_Stack.Top(0));
  }
  // For unary operations r stays undefined, so this tests the single operand.
  auto has = [&](uint32_t k) { return l == k || r == k; };
  uint32_t typed = 0;
  switch (uOp) {
    case kOp_Not:
      typed = has(U) ? kOp_NotU : has(S) ? kOp_NotS : kOp_NotB;
      break;
    case kOp_And:
      // Bool outranks sint, which outranks uint; other kinds end up as bool. A uint 6 with a sint
      // 3 goes to AndS and gives 2, while a uint with a bool gives a logical result.
      typed = has(B) ? kOp_AndB : has(S) ? kOp_AndS : has(U) ? kOp_AndU : kOp_AndB;
      break;
    case kOp_Or:
      typed = has(B) ? kOp_OrB : has(S) ? kOp_OrS : has(U) ? kOp_OrU : kOp_OrB;
      break;
    case kOp_Xor:
      typed = has(B) ? kOp_XorB : has(S) ? kOp_XorS : has(U) ? kOp_XorU : kOp_XorB;
      break;
    case kOp_Shl:
      // A signed shift needs both operands signed; a mixed pair is shifted as unsigned.
      typed = (l == S && r == S) ? kOp_ShlS : kOp_ShlU;
      break;
    case kOp_Shr:
      typed = (l == S && r == S) ? kOp_ShrS : kOp_ShrU;
      break;
    case kOp_Neg:
      typed = has(B) ? kOp_NotB : has(U) ? kOp_NegU : has(S) ? kOp_NegS : kOp_NegF;
      break;
    case kOp_Inc:
      typed = has(U) ? kOp_IncU : has(S) ? kOp_IncS : kOp_IncF;
      break;
    case kOp_Dec:
      typed = has(U) ? kOp_DecU : has(S) ? kOp_DecS : kOp_DecF;
      break;
// Float outranks sint, and sint outranks uint; pairs with none of the three are computed as float.
// So uint 7 and sint 2 under Div go to DivS and give 3, while uint 7 and float 2.0 go to DivF and
// give 3.5.
#define QEB_ARITH_ORDER(fam) has(F) ? kOp_##fam##F : has(S) ? kOp_##fam##S : has(U) ? kOp_##fam##U : kOp_##fam##F
    case kOp_Add:
      typed = QEB_ARITH_ORDER(Add);
      break;
    case kOp_Sub:
      typed = QEB_ARITH_ORDER(Sub);
      break;
    case kOp_Mul:
      typed = QEB_ARITH_ORDER(Mul);
      break;
    case kOp_Div:
      typed = QEB_ARITH_ORDER(Div);
      break;
    case kOp_Mod:
      typed = QEB_ARITH_ORDER(Mod);
      break;
    case kOp_Lt:
      typed = QEB_ARITH_ORDER(Lt);
      break;
    case kOp_Le:
      // Written out because the unsigned step is kStep_LeU, a name that the macro cannot form from
      // its kOp_ prefix.
      typed = has(F) ? kOp_LeF : has(S) ? kOp_LeS : has(U) ? kStep_LeU : kOp_LeF;
      break;
    case kOp_Ge:
      typed = QEB_ARITH_ORDER(Ge);
      break;
    case kOp_Gt:
      typed = QEB_ARITH_ORDER(Gt);
      break;
#undef QEB_ARITH_ORDER
    case kOp_Eq:
      // Text comes first, so comparing a text with a number compares texts. Pairs without text,
      // float, sint or uint are compared as bools.
      typed = has(T) ? kOp_EqT : has(F) ? kOp_EqF : has(S) ? kOp_EqS : has(U) ? kOp_EqU : kOp_EqB;
      break;
    case kOp_Ne:
      typed = has(T) ? kOp_NeT : has(F) ? kOp_NeF : has(S) ? kOp_NeS : has(U) ? kOp_NeU : kOp_NeB;
      break;
    default:
      return Fail("QebScript::Vmach::Exec : *** FAILURE ***\n\t...invalid op code in script\n");
  }
  // Calls Typed directly and not through Step, whose table would refuse kStep_LeU.
  return Typed(typed);
}

// Pops the right operand, then the left one, converting both to T.
#define QEB_POP2(T)                                   \
  T r{}, l{};                                         \
  if (FAILED(hr = m_Stack.Pop(r))) return hr;         \
  if (FAILED(hr = m_Stack.Pop(l))) return hr

// Like QEB_POP2, it declares locals and returns from the enclosing function on failure, so it
// needs an hr in scope and braces around each case that uses it.
#define QEB_POP1(T)             \
  T a{};                        \
  if (FAILED(hr = m_Stack.Pop(a))) return hr

// Runs an operation on operands of one fixed kind, with the pops doing the conversion. The right
// operand is on top: pushing 7 and then 2 before SubU gives l = 7, r = 2 and a result of 5.
// Operands are already consumed when a range check fails, and nothing is pushed in their place.
HRESULT Vmach::Typed(uint32_t uOp) {
  HRESULT hr = S_OK;
  switch (uOp) {
    // Logical and bitwise.
    case kOp_NotB: { QEB_POP1(bool); return m_Stack.PushRawBool(!a); }
    case kOp_NotU: { QEB_POP1(uint32_t); return m_Stack.PushRawUint(~a); }
    case kOp_NotS: { QEB_POP1(int32_t); return m_Stack.PushRawSint(~a); }
    // Both operands are popped before this, so neither logical operation skips its right side as
    // it would in C++.
    case kOp_AndB: { QEB_POP2(bool); return m_Stack.PushRawBool(l && r); }
    case kOp_AndU: { QEB_POP2(uint32_t); return m_Stack.PushRawUint(l & r); }
    case kOp_AndS: { QEB_POP2(int32_t); return m_Stack.PushRawSint(l & r); }
    case kOp_OrB: { QEB_POP2(bool); return m_Stack.PushRawBool(l || r); }
    case kOp_OrU: { QEB_POP2(uint32_t); return m_Stack.PushRawUint(l | r); }
    case kOp_OrS: { QEB_POP2(int32_t); return m_Stack.PushRawSint(l | r); }
    case kOp_XorB: { QEB_POP2(bool); return m_Stack.PushRawBool(l != r); }
    case kOp_XorU: { QEB_POP2(uint32_t); return m_Stack.PushRawUint(l ^ r); }
    case kOp_XorS: { QEB_POP2(int32_t); return m_Stack.PushRawSint(l ^ r); }

    // Shifts.
    case kOp_ShlU: {
      QEB_POP2(uint32_t);
      // C++ leaves shifting a 32-bit value by 32 or more undefined, so the count is refused before
      // the shift.
      if (r >= 32) return Fail("QebScript::Vmach::ShlU : *** FAILURE ***\n\t...shifts of 32 or greater are undefined\n");
      return m_Stack.PushRawUint(l << r);
    }
    case kOp_ShrU: {
      QEB_POP2(uint32_t);
      if (r >= 32) return Fail("QebScript::Vmach::ShrU : *** FAILURE ***\n\t...shifts of 32 or greater are undefined\n");
      return m_Stack.PushRawUint(l >> r);
    }
    case kOp_ShlS: {
      QEB_POP2(int32_t);
      if (r < 0) return Fail("QebScript::Vmach::ShrS : *** FAILURE ***\n\t...negative shifts are undefined\n");
      if (r >= 32) return Fail("QebScript::Vmach::ShlS : *** FAILURE ***\n\t...shifts of 32 or greater are undefined\n");
      // Shifted as unsigned, so that bits moved into or past the sign do not depend on signed
      // overflow rules: -1 shifted by 1 gives 0xFFFFFFFE, which is -2.
      return m_Stack.PushRawSint(int32_t(uint32_t(l) << r));
    }
    case kOp_ShrS: {
      QEB_POP2(int32_t);
      if (r < 0) return Fail("QebScript::Vmach::ShrS : *** FAILURE ***\n\t...negative shifts are undefined\n");
      if (r >= 32) return Fail("QebScript::Vmach::ShrS : *** FAILURE ***\n\t...shifts of 32 or greater are undefined\n");
      return m_Stack.PushRawSint(l >> r);
    }

    // Negation, increment, decrement.
    case kOp_NegU: { QEB_POP1(uint32_t); return m_Stack.PushRawUint(0u - a); }
    // The unsigned detour avoids signed overflow; INT32_MIN comes out unchanged.
    case kOp_NegS: { QEB_POP1(int32_t); return m_Stack.PushRawSint(int32_t(0u - uint32_t(a))); }
    // Flips just the sign bit, so 0.0 becomes -0.0.
    case kOp_NegF: { QEB_POP1(float); return m_Stack.Push(sys::BitsFloat(sys::FloatBits(a) ^ 0x80000000u)); }
    case kOp_IncU: {
      QEB_POP1(uint32_t);
      if (a == 0xFFFFFFFFu) return Fail("QebScript::Vmach::IncU : *** FAILURE ***\n\t...unsigned overflow on increment\n");
      return m_Stack.PushRawUint(a + 1);
    }
    case kOp_IncS: {
      QEB_POP1(int32_t);
      // Tested before the addition, since signed overflow is undefined in C++ and could not be
      // detected reliably afterwards.
      if (a == INT32_MAX) return Fail("QebScript::Vmach::IncS : *** FAILURE ***\n\t...signed overflow on increment\n");
      return m_Stack.PushRawSint(a + 1);
    }
    case kOp_IncF: { QEB_POP1(float); return m_Stack.Push(a + 1.0f); }
    case kOp_DecU: {
      QEB_POP1(uint32_t);
      if (a == 0) return Fail("QebScript::Vmach::DecU : *** FAILURE ***\n\t...unsigned underflow on decrement\n");
      return m_Stack.PushRawUint(a - 1);
    }
    case kOp_DecS: {
      QEB_POP1(int32_t);
      if (a == INT32_MIN) return Fail("QebScript::Vmach::DecS : *** FAILURE ***\n\t...signed underflow on decrement\n");
      return m_Stack.PushRawSint(a - 1);
    }
    case kOp_DecF: { QEB_POP1(float); return m_Stack.Push(a - 1.0f); }

    // Arithmetic.
    case kOp_AddU: {
      QEB_POP2(uint32_t);
      // A wrapped sum is smaller than either operand: 0xFFFFFFFF + 2 comes out as 1, which is
      // below l.
      if (uint32_t(l + r) < l) return Fail("QebScript::Vmach::AddU : *** FAILURE ***\n\t...unsigned overflow on add\n");
      return m_Stack.PushRawUint(l + r);
    }
    case kOp_AddS: {
      QEB_POP2(int32_t);
      // Two 32-bit values cannot overflow a 64-bit sum, so the range can be tested on the true
      // result: INT32_MAX + 1 is 2147483648 and is refused.
      int64_t s = int64_t(l) + r;
      if (s < INT32_MIN || s > INT32_MAX)
        return Fail("QebScript::Vmach::AddS : *** FAILURE ***\n\t...signed overflow on add\n");
      return m_Stack.PushRawSint(int32_t(s));
    }
    case kOp_AddF: { QEB_POP2(float); return m_Stack.Push(l + r); }
    case kOp_SubU: {
      QEB_POP2(uint32_t);
      if (l < r) return Fail("QebScript::Vmach::AddU : *** FAILURE ***\n\t...unsigned underflow on subtraction\n");
      return m_Stack.PushRawUint(l - r);
    }
    case kOp_SubS: {
      QEB_POP2(int32_t);
      int64_t s = int64_t(l) - r;
      if (s < INT32_MIN || s > INT32_MAX)
        return Fail("QebScript::Vmach::AddS : *** FAILURE ***\n\t...signed underflow on subtraction\n");
      return m_Stack.PushRawSint(int32_t(s));
    }
    case kOp_SubF: { QEB_POP2(float); return m_Stack.Push(l - r); }
    case kOp_MulU: {
      QEB_POP2(uint32_t);
      uint64_t p = uint64_t(l) * r;
      // A nonzero upper half means that the product needs more than 32 bits: 0x10000 * 0x10000 is
      // 2^32, which leaves 1 here.
      if (p >> 32) return Fail("QebScript::Vmach::MulU : *** FAILURE ***\n\t...unsigned underflow on multiply\n");
      return m_Stack.PushRawUint(uint32_t(p));
    }
    case kOp_MulS: {
      QEB_POP2(int32_t);
      // Refused whenever the product does not fit 32 signed bits, so that a
      // product such as 0x40000000 * 2 never comes out with the wrong sign.
      int64_t p = int64_t(l) * r;
      if (p < INT32_MIN || p > INT32_MAX)
        return Fail("QebScript::Vmach::MulS : *** FAILURE ***\n\t...signed underflow on multiply\n");
      return m_Stack.PushRawSint(int32_t(p));
    }
    case kOp_MulF: { QEB_POP2(float); return m_Stack.Push(l * r); }
    case kOp_DivU: {
      QEB_POP2(uint32_t);
      if (r == 0) return Fail("QebScript::Vmach::DivU : *** FAILURE ***\n\t...unsigned division by zero\n");
      return m_Stack.PushRawUint(l / r);
    }
    case kOp_DivS: {
      QEB_POP2(int32_t);
      if (r == 0) return Fail("QebScript::Vmach::DivS : *** FAILURE ***\n\t...signed division by zero\n");
      // The quotient would be 2147483648, one more than an int32_t can hold, and the division is
      // undefined in C++.
      if (l == INT32_MIN && r == -1)
        return Fail("QebScript::Vmach::DivS : *** FAILURE ***\n\t...signed overflow on division\n");
      return m_Stack.PushRawSint(l / r);
    }
    case kOp_DivF: {
      QEB_POP2(float);
      // This also catches -0.0, which compares equal to 0.0.
      if (r == 0.0f) return Fail("QebScript::Vmach::DivF : *** FAILURE ***\n\t...floating point division by zero\n");
      return m_Stack.Push(l / r);
    }
    case kOp_ModU: {
      QEB_POP2(uint32_t);
      if (r == 0) return Fail("QebScript::Vmach::ModU : *** FAILURE ***\n\t...unsigned modulo by zero\n");
      return m_Stack.PushRawUint(l % r);
    }
    case kOp_ModS: {
      QEB_POP2(int32_t);
      if (r == 0) return Fail("QebScript::Vmach::ModS : *** FAILURE ***\n\t...signed modulo by zero\n");
      // The remainder would be 0, but C++ leaves the expression undefined because the matching
      // quotient does not fit.
      if (l == INT32_MIN && r == -1)
        return Fail("QebScript::Vmach::ModS : *** FAILURE ***\n\t...signed overflow on modulo\n");
      int32_t m = l % r;
      // C++ gives the remainder the sign of the left operand. For a positive divisor, adding it
      // brings the result into 0 to r - 1: -7 mod 3 is first -1 and then 2.
      if (m < 0) {
        const int32_t S2 = r;
        QEB_ASSERT(S2 >= 0);
        m = int32_t(uint32_t(m) + uint32_t(S2));  // 32-bit wrap-around with a negative divisor
      }
      return m_Stack.PushRawSint(m);
    }
    case kOp_ModF: {
      QEB_POP2(float);
      if (r == 0.0f) return Fail("QebScript::Vmach::ModF : *** FAILURE ***\n\t...floating point modulo by zero\n");
      // fmod is exact, so every correct library gives the same result.
      float m = float(std::fmod(double(l), double(r)));
      // Same adjustment as in ModS: -7.5 mod 2.0 is first -1.5 and then 0.5.
      if (m < 0.0f) {
        const float F2 = r;
        QEB_ASSERT(F2 >= 0.0f);
        m += F2;
      }
      return m_Stack.Push(m);
    }

    // Comparisons.
    case kOp_EqB: { QEB_POP2(bool); return m_Stack.PushRawBool(l == r); }
    case kOp_EqU: { QEB_POP2(uint32_t); return m_Stack.PushRawBool(l == r); }
    case kOp_EqS: { QEB_POP2(int32_t); return m_Stack.PushRawBool(l == r); }
    // An exact comparison without tolerance; a NaN is unequal to everything, itself included.
    case kOp_EqF: { QEB_POP2(float); return m_Stack.PushRawBool(l == r); }
    case kOp_NeB: { QEB_POP2(bool); return m_Stack.PushRawBool(l != r); }
    case kOp_NeU: { QEB_POP2(uint32_t); return m_Stack.PushRawBool(l != r); }
    case kOp_NeS: { QEB_POP2(int32_t); return m_Stack.PushRawBool(l != r); }
    case kOp_NeF: { QEB_POP2(float); return m_Stack.PushRawBool(l != r); }
    case kOp_EqT:
    case kOp_NeT: {
      // Both values are declared out here so that they outlive the comparison, as the two text
      // pointers are obtained from them.
      Value rv, lv;
      const char* r = nullptr;
      const char* l = nullptr;
      if (FAILED(hr = PopText(rv, r))) return hr;
      if (FAILED(hr = PopText(lv, l))) return hr;
      const bool bEqual = QebStricmp(l, r) == 0;
      return m_Stack.PushRawBool(uOp == kOp_EqT ? bEqual : !bEqual);
    }
    case kOp_LtU: { QEB_POP2(uint32_t); return m_Stack.PushRawBool(l < r); }
    case kOp_LtS: { QEB_POP2(int32_t); return m_Stack.PushRawBool(l < r); }
    case kOp_LtF: { QEB_POP2(float); return m_Stack.Push(l < r ? 1.0f : 0.0f); }
    // Reached through Generic alone, since Step refuses this number in a script.
    case kStep_LeU: { QEB_POP2(uint32_t); return m_Stack.PushRawBool(l <= r); }
    case kOp_LeS: { QEB_POP2(int32_t); return m_Stack.PushRawBool(l <= r); }
    case kOp_LeF: { QEB_POP2(float); return m_Stack.PushRawBool(l <= r); }
    case kOp_GeU: { QEB_POP2(uint32_t); return m_Stack.PushRawBool(l >= r); }
    case kOp_GeS: { QEB_POP2(int32_t); return m_Stack.PushRawBool(l >= r); }
    case kOp_GeF: { QEB_POP2(float); return m_Stack.PushRawBool(l >= r); }
    case kOp_GtU: { QEB_POP2(uint32_t); return m_Stack.PushRawBool(l > r); }
    case kOp_GtS: { QEB_POP2(int32_t); return m_Stack.PushRawBool(l > r); }
    case kOp_GtF: { QEB_POP2(float); return m_Stack.PushRawBool(l > r); }
    default:
      return Fail("QebScript::Vmach::Exec : *** FAILURE ***\n\t...invalid op code in script\n");
  }
}

#undef QEB_POP1
#undef QEB_POP2

// Writes the recode position, the instruction index, the statics and then the stack, an order that
// Load repeats. The number of statics is not written, so reading back needs a chunk with the same
// count.
HRESULT Vmach::Save(StreamWriter& writer) const {
  uint32_t words[2] = {m_Chunk ? m_Chunk->GetRecode() : Chunk::kNoRecode, GetIpIndex()};
  HRESULT hr = S_OK;
  for (uint32_t w : words)
    if (FAILED(hr = writer.WriteScalar(&w, 4))) return hr;
  for (const Value& v : m_Static)
    if (FAILED(hr = v.Write(writer))) return hr;
  return m_Stack.Save(writer);
}

// Restores what Save wrote, and needs a bound chunk to check the index and to know how many
// statics to read.
HRESULT Vmach::Load(StreamReader& reader) {
  if (!m_Chunk) return E_FAIL;
  uint32_t recode = 0, ip = 0;
  HRESULT hr;
  if (FAILED(hr = reader.ReadScalar(&recode, 4))) return hr;
  if (FAILED(hr = reader.ReadScalar(&ip, 4))) return hr;
  if (ip != 0xFFFFFFFFu && ip >= m_Chunk->GetCodeSize()) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Vmach::Load : *** FAILURE ***\n\t...instruction pointer is outside of the code segment\n");
    return E_FAIL;
  }
  // Read into a separate vector, so that a failed read leaves m_Static as it was.
  std::vector<Value> statics(m_Static.size());
  for (Value& v : statics)
    if (FAILED(hr = v.Read(reader))) return hr;
  if (FAILED(hr = m_Stack.Load(reader))) return hr;
  // The statics and the position are replaced only after the stack has loaded as well.
  m_Static = std::move(statics);
  m_Ip = ip == 0xFFFFFFFFu ? nullptr : m_Chunk->GetCodeBegin() + ip;
  // Neither counter is in the saved data, so both start from zero; Exec sets m_Ic anew from its
  // argument.
  m_Atomic = 0;
  m_Ic = 0;
  return hr;
}

}  // namespace QebScript
