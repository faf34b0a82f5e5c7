// The value stack of one script fibre.
//
// A growable array of Values with a frame base for bp-relative addressing, a
// chain of saved frames (EnterBp/LeaveBp) and exception blocks
// (EnterEp/LeaveEp) kept on the stack itself, and an optional table of names
// through which native functions fetch their arguments by name.
//
// Positions are indices into the array: the top (sp, one past the top
// Value), the frame base (bp) and the exception block base (ep), with
// 0 <= bp, ep <= sp <= capacity. The capacity is the one the stream form
// records; it grows in steps of 64 Values. Popped and dropped Values are
// cleared.
//
// Failures are recorded in the script error spool (level 0) and returned as
// E_FAIL. A failed pop has still removed the top Value.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/qebscript/Value.h"

namespace QebScript {

class Stack {
 public:
  // Most Values a stack may hold; a push or AddSp beyond it fails.
  static constexpr uint32_t kMaxValues = 1u << 20;

  Stack() noexcept;
  ~Stack();
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  // Pushes a copy (a reference stays a reference). Natives and references
  // are not meant for the stack (asserted).
  HRESULT Push(const Value& value);
  HRESULT Push(bool bValue);
  HRESULT Push(float fValue);  // fails on a non-finite number
  HRESULT Push(int32_t iValue);
  HRESULT Push(uint32_t uValue);
  // Copies the Value at bp + iOffset onto the top.
  HRESULT PushBp(int32_t iOffset);

  // Assigns the top through references into dest and clears it.
  HRESULT Pop(Value& dest);
  // Assigns the top through references into the slot bp + iOffset.
  HRESULT PopBp(int32_t iOffset);
  HRESULT Pop(bool& bOut);
  HRESULT Pop(float& fOut);
  HRESULT Pop(int32_t& iOut);
  HRESULT Pop(uint32_t& uOut);

  // Pushes n uninitialised Values / clears and drops n Values above bp.
  HRESULT AddSp(uint32_t n);
  HRESULT SubSp(uint32_t n);

  HRESULT EnterBp();
  HRESULT LeaveBp();
  HRESULT EnterEp();
  HRESULT LeaveEp();

  // Names the topmost nCount Values (null, 0 clears them).
  void SetNames(const NameKey* pNames, uint32_t nCount) noexcept;
  // A reference to the named slot among the topmost named Values, or an
  // uninitialised Value (and a recorded failure) when the name is absent.
  Value operator[](NameKey key);

  HRESULT Save(StreamWriter& writer) const;
  // Replaces the whole content. Every position is checked against the
  // stream's own counts before it is used.
  HRESULT Load(StreamReader& reader);

  uint32_t GetSp() const noexcept { return m_Sp; }
  uint32_t GetBp() const noexcept { return m_Bp; }
  uint32_t GetEp() const noexcept { return m_Ep; }
  uint32_t GetCapacity() const noexcept { return m_Capacity; }
  // The Value at an index below sp.
  Value& At(uint32_t nIndex) noexcept { return m_Values[nIndex]; }
  const Value& At(uint32_t nIndex) const noexcept { return m_Values[nIndex]; }
  // The Value nDepth places below the top (0 is the top); the caller has
  // checked that it exists.
  Value& Top(uint32_t nDepth = 0) noexcept { return m_Values[m_Sp - 1 - nDepth]; }
  const NameKey* GetNames() const noexcept { return m_Names; }
  uint32_t GetNameCount() const noexcept { return m_Count; }

  // Fast pushes of known-good scalars for the virtual machine.
  HRESULT PushRawUint(uint32_t u) {
    if (m_Sp < m_Physical && m_Sp < m_Capacity) {
      m_Values[m_Sp++].RawSetUint(u);
      return S_OK;
    }
    return PushSlow(Value::kType_Uint, u);
  }
  HRESULT PushRawSint(int32_t s) {
    if (m_Sp < m_Physical && m_Sp < m_Capacity) {
      m_Values[m_Sp++].RawSetSint(s);
      return S_OK;
    }
    return PushSlow(Value::kType_Sint, uint32_t(s));
  }
  HRESULT PushRawBool(bool b) {
    if (m_Sp < m_Physical && m_Sp < m_Capacity) {
      m_Values[m_Sp++].RawSetBool(b);
      return S_OK;
    }
    return PushSlow(Value::kType_Bool, b ? 1u : 0u);
  }

 private:
  // Makes the logical capacity grow by nGrow and the storage hold at least
  // nNeeded Values.
  bool Reserve(uint32_t nNeeded);
  bool GrowFor(uint32_t nMore, uint32_t nStep);
  // Grows the array and pushes a scalar of kind 1, 3 or 4.
  HRESULT PushSlow(uint32_t uKind, uint32_t uBits);
  void ClearAll() noexcept;
  HRESULT PopTemp(Value& temp);

  std::unique_ptr<Value[]> m_Values;
  uint32_t m_Physical = 0;  // Values allocated
  uint32_t m_Capacity = 0;  // the recorded capacity
  uint32_t m_Sp = 0;
  uint32_t m_Bp = 0;
  uint32_t m_Ep = 0;
  const NameKey* m_Names = nullptr;
  uint32_t m_Count = 0;
};

// Names the arguments of a native for the duration of its call: the
// topmost nCount stack Values are named by pNames (in stack order, the
// first name for the lowest of them), and the names are cleared again when
// the frame goes.
class NameFrame {
 public:
  NameFrame(Stack& stack, const NameKey* pNames, uint32_t nCount) noexcept;
  ~NameFrame();
  NameFrame(const NameFrame&) = delete;
  NameFrame& operator=(const NameFrame&) = delete;

 private:
  Stack& m_Stack;
  bool m_bSet;
};

}  // namespace QebScript
