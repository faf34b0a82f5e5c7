// The virtual machine that runs one fibre of a loaded chunk.
//
// A stack machine over Values: an instruction pointer into the chunk's code
// words, the fibre's Stack, a private copy of the chunk's static segment, an
// instruction budget per run and an atomic depth that suspends the budget.
// An instruction is one opcode word (odd numbers 1 to 261) and at most one
// operand word. Every operation checks its operands and fails the run with a
// fixed message rather than doing anything undefined; a failed run ends the
// fibre.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebscript/Stack.h"

namespace QebScript {

class Chunk;
class Store;

class Vmach {
 public:
  enum Op : uint32_t {
    kOp_Nop = 1,
    kOp_Halt = 3,
    kOp_Yield = 7,
    kOp_Break = 9,
    kOp_Bru = 11,
    kOp_Brt = 13,
    kOp_Brf = 15,
    kOp_EnterBp = 17,
    kOp_LeaveBp = 19,
    kOp_Trap = 21,
    kOp_Call = 23,
    kOp_Ret = 25,
    kOp_BeginAtomic = 27,
    kOp_EndAtomic = 29,
    kOp_Try = 31,
    kOp_Throw = 33,
    kOp_EndTry = 35,
    kOp_PushTrue = 37,
    kOp_PushFalse = 39,
    kOp_PushU0 = 41,
    kOp_PushU1 = 43,
    kOp_PushU = 45,
    kOp_PushS0 = 47,
    kOp_PushS1 = 49,
    kOp_PushS = 51,
    kOp_PushF0 = 53,
    kOp_PushF1 = 55,
    kOp_PushF = 57,
    kOp_PushT = 59,
    kOp_PushG = 61,
    kOp_PushSsr = 63,
    kOp_PushBp = 65,
    kOp_PopG = 83,
    kOp_PopSsr = 85,
    kOp_PopBp = 87,
    kOp_AddSp = 93,
    kOp_SubSp = 95,
    kOp_NotB = 97, kOp_NotU = 99, kOp_NotS = 101, kOp_Not = 103,
    kOp_AndB = 105, kOp_AndU = 107, kOp_AndS = 109, kOp_And = 111,
    kOp_OrB = 113, kOp_OrU = 115, kOp_OrS = 117, kOp_Or = 119,
    kOp_XorB = 121, kOp_XorU = 123, kOp_XorS = 125, kOp_Xor = 127,
    kOp_ShlU = 129, kOp_ShlS = 131, kOp_Shl = 133,
    kOp_ShrU = 135, kOp_ShrS = 137, kOp_Shr = 139,
    kOp_NegU = 141, kOp_NegS = 143, kOp_NegF = 145, kOp_Neg = 147,
    kOp_IncU = 149, kOp_IncS = 151, kOp_IncF = 153, kOp_Inc = 155,
    kOp_DecU = 157, kOp_DecS = 159, kOp_DecF = 161, kOp_Dec = 163,
    kOp_AddU = 165, kOp_AddS = 167, kOp_AddF = 169, kOp_Add = 171,
    kOp_SubU = 173, kOp_SubS = 175, kOp_SubF = 177, kOp_Sub = 179,
    kOp_MulU = 181, kOp_MulS = 183, kOp_MulF = 185, kOp_Mul = 187,
    kOp_DivU = 189, kOp_DivS = 191, kOp_DivF = 193, kOp_Div = 195,
    kOp_ModU = 197, kOp_ModS = 199, kOp_ModF = 201, kOp_Mod = 203,
    kOp_EqB = 205, kOp_EqU = 209, kOp_EqS = 211, kOp_EqF = 213, kOp_EqT = 215, kOp_Eq = 217,
    kOp_NeB = 219, kOp_NeU = 221, kOp_NeS = 223, kOp_NeF = 225, kOp_NeT = 227, kOp_Ne = 229,
    kOp_LtU = 231, kOp_LtS = 233, kOp_LtF = 235, kOp_Lt = 237,
    kOp_LeS = 239, kOp_LeF = 243, kOp_Le = 245,
    kOp_GeU = 247, kOp_GeS = 249, kOp_GeF = 251, kOp_Ge = 253,
    kOp_GtU = 255, kOp_GtS = 257, kOp_GtF = 259, kOp_Gt = 261,
  };

  // True for the opcodes that take an operand word.
  static bool HasOperand(uint32_t uOp) noexcept;
  // True for every opcode of the instruction table.
  static bool IsValidOp(uint32_t uOp) noexcept;

  // Called (no arguments) after every failed run; returns the previous hook.
  using FailureHook = void (*)();
  static FailureHook SetRuntimeFailureHook(FailureHook pfnHook) noexcept;

  // Most instructions one run may execute past its budget inside atomic
  // sections before the run fails; this keeps a script that never leaves an
  // atomic section from stopping the logic tick for good.
  static void SetAtomicLimit(uint32_t nInstructions) noexcept;
  static uint32_t GetAtomicLimit() noexcept;

  Vmach(Store* pStore, Chunk* pChunk);
  ~Vmach() = default;
  Vmach(const Vmach&) = delete;
  Vmach& operator=(const Vmach&) = delete;

  // Runs up to nCount instructions; S_OK (or the last success code) or the
  // first failure, which ends the fibre.
  HRESULT Exec(uint32_t nCount);
  // Runs every asynchronous entry of the chunk with that key, in table
  // order, on the fibre's own stack; the instruction pointer is put back
  // after each.
  HRESULT ExecAsynch(NameKey key);

  bool IsRunning() const noexcept { return m_Ip != nullptr; }
  bool IsAtRecode() const noexcept;
  // Ends the fibre after the running instruction.
  void Stop() noexcept {
    m_Ip = nullptr;
    m_Ic = 0;
  }
  // Ends the current run after the running instruction.
  void EndRun() noexcept { m_Ic = 0; }

  HRESULT Save(StreamWriter& writer) const;
  // Every word is checked against the chunk before it is used. A refused
  // stream leaves the position and statics as they were (the stack may be
  // emptied).
  HRESULT Load(StreamReader& reader);

  // Moves the fibre to another chunk of the same layout (a chunk read again
  // from its file) at the given word index (0xFFFFFFFF: finished), keeping
  // its statics and stack. Fails, changing nothing, when the position or the
  // static segment does not fit.
  HRESULT Rebind(Chunk* pChunk, uint32_t uIpIndex);

  // The word index of the next instruction, or 0xFFFFFFFF once finished.
  uint32_t GetIpIndex() const noexcept;
  Stack& GetStack() noexcept { return m_Stack; }
  const Stack& GetStack() const noexcept { return m_Stack; }
  Chunk* GetChunk() const noexcept { return m_Chunk; }
  Value& GetStatic(uint32_t nIndex) noexcept { return m_Static[nIndex]; }
  uint32_t GetStaticCount() const noexcept { return uint32_t(m_Static.size()); }
  int32_t GetAtomic() const noexcept { return m_Atomic; }

  Store* m_Store;
  Chunk* m_Chunk;
  uint32_t m_ChunkIndex = 0;
  uint32_t m_Fibre = 0;
  uint32_t m_Parent = 0;
  uint32_t m_Susps = 0;
  float m_Delay = 0.0f;

 private:
  HRESULT Step(uint32_t uOp);
  HRESULT Fail(const char* pszMessage);
  // Reads the operand word, or fails when the code ends first.
  bool Operand(uint32_t& uWord, uint8_t& uReloc);
  HRESULT Jump(uint8_t uReloc, uint32_t uWord, const char* pszMessage);
  HRESULT JumpIndex(uint32_t uIndex, const char* pszMessage);
  HRESULT DoThrow();
  HRESULT PopText(Value& out, const char*& pszText);

  HRESULT Generic(uint32_t uOp);
  HRESULT Typed(uint32_t uOp);

  Stack m_Stack;
  std::vector<Value> m_Static;
  int32_t m_Atomic = 0;
  const uint32_t* m_Ip = nullptr;
  uint32_t m_Ic = 0;
};

}  // namespace QebScript
