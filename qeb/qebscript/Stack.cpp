/*
 * Keeps a growable array of Values as a call stack, with call frames, exception blocks and named
 * access to the topmost arguments. m_Sp counts the live Values, while m_Bp and m_Ep mark the open
 * frame and the open exception block. Their earlier values lie on the stack itself as unsigned
 * Values, so entering pushes links, and leaving checks them and reads them back. A push that finds
 * no room goes through GrowFor, which raises the recorded m_Capacity and then has Reserve enlarge
 * the storage of m_Physical slots.
 */
#include "qeb/qebscript/Stack.h"

#include <algorithm>
#include <utility>

#include "qeb/qebscript/Spool.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"

namespace QebScript {

namespace {

constexpr uint32_t kGrowStep = 64;

// Next multiple of 64: 1 gives 64, 64 stays 64, 70 gives 128. The sum is made in 64 bits so that
// it cannot wrap.
uint32_t RoundUp64(uint32_t n) noexcept { return uint32_t((uint64_t(n) + 63u) & ~uint64_t(63u)); }

}  // namespace

Stack::Stack() noexcept = default;

Stack::~Stack() = default;

bool Stack::Reserve(uint32_t nNeeded) {
  if (nNeeded <= m_Physical) return true;
  if (nNeeded > kMaxValues) return false;
  // Doubling keeps repeated pushes from moving the whole array each time; the next line holds the
  // result to the recorded capacity.
  uint32_t n = std::max<uint32_t>(nNeeded, std::max<uint32_t>(kGrowStep, m_Physical * 2u));
  n = std::min(n, std::max(m_Capacity, nNeeded));
  auto fresh = std::make_unique<Value[]>(n);
  // Growth moves the live Values to new addresses, so a pointer or reference to a slot does not
  // survive it.
  for (uint32_t i = 0; i < m_Sp; ++i) fresh[i] = std::move(m_Values[i]);
  m_Values = std::move(fresh);
  m_Physical = n;
  return true;
}

// Grows the recorded capacity by nStep when fewer than nMore slots are free,
// and the storage with it.
bool Stack::GrowFor(uint32_t nMore, uint32_t nStep) {
  uint64_t need = uint64_t(m_Sp) + nMore;
  if (need > kMaxValues) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::Push : *** FAILURE ***\n\t...stack overflow\n");
    return false;
  }
  // Raised before Reserve runs, because Reserve limits the new storage to m_Capacity.
  if (need > m_Capacity) {
    uint64_t cap = uint64_t(m_Capacity) + nStep;
    if (cap > kMaxValues) cap = kMaxValues;
    if (cap < need) cap = need;
    m_Capacity = uint32_t(cap);
  }
  if (!Reserve(uint32_t(need))) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::Push : *** FAILURE ***\n\t...stack overflow\n");
    return false;
  }
  return true;
}

HRESULT Stack::Push(const Value& value) {
  if (value.Is(Value::kType_Trap) || value.Is(Value::kType_Xref))
    QebAssertFailed(__FILE__, __LINE__, "!Val.Is(Value::kType_Trap) && !Val.Is(Value::kType_Xref)");
  // Both limits are tested because m_Capacity can run ahead of the storage, as after a Load that
  // recorded a large capacity.
  if (m_Sp >= m_Physical || m_Sp >= m_Capacity) {
    // The Value may live in this very array: keep a copy across the growth.
    Value copy(value);
    if (!GrowFor(1, kGrowStep)) return E_FAIL;
    m_Values[m_Sp++] = std::move(copy);
    return S_OK;
  }
  m_Values[m_Sp++] = value;
  return S_OK;
}

// uBits carries the raw value: for a signed push 0xFFFFFFFF becomes -1, for a bool any nonzero
// bits are true. Other kinds are stored as unsigned.
HRESULT Stack::PushSlow(uint32_t uKind, uint32_t uBits) {
  if (m_Sp >= m_Physical || m_Sp >= m_Capacity) {
    if (!GrowFor(1, kGrowStep)) return E_FAIL;
  }
  // Bound after the growth, which would have left the reference in the old array.
  Value& v = m_Values[m_Sp++];
  if (uKind == Value::kType_Bool) v.RawSetBool(uBits != 0);
  else if (uKind == Value::kType_Sint) v.RawSetSint(int32_t(uBits));
  else v.RawSetUint(uBits);
  return S_OK;
}

HRESULT Stack::Push(bool bValue) { return PushRawBool(bValue); }

HRESULT Stack::Push(float fValue) {
  Value v;
  HRESULT hr = v.SetFloat(fValue);
  if (FAILED(hr)) return hr;
  return Push(v);
}

HRESULT Stack::Push(int32_t iValue) { return PushRawSint(iValue); }

HRESULT Stack::Push(uint32_t uValue) { return PushRawUint(uValue); }

// Copies a frame slot to the top. With two arguments in slots 0 and 1, EnterBp puts its link in
// slot 2 and sets m_Bp to 3, so offset -2 is the last argument and offset 0 the first local.
HRESULT Stack::PushBp(int32_t iOffset) {
  int64_t slot = int64_t(m_Bp) + iOffset;
  if (slot < 0 || slot >= int64_t(m_Sp)) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::Push : *** FAILURE ***\n\t...out-of-bounds bp-relative offset\n");
    return E_FAIL;
  }
  if (m_Sp >= m_Physical || m_Sp >= m_Capacity) {
    Value copy(m_Values[slot]);
    if (!GrowFor(1, kGrowStep)) return E_FAIL;
    m_Values[m_Sp++] = std::move(copy);
    return S_OK;
  }
  m_Values[m_Sp] = m_Values[slot];
  ++m_Sp;
  return S_OK;
}

HRESULT Stack::Pop(Value& dest) {
  // The frame base is the floor: popping further would take the link that LeaveBp needs.
  if (m_Sp == m_Bp) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::Pop : *** FAILURE ***\n\t...stack underflow\n");
    return E_FAIL;
  }
  Value top(std::move(m_Values[--m_Sp]));
  dest.AssignThrough(top);
  return S_OK;
}

HRESULT Stack::PopBp(int32_t iOffset) {
  if (m_Sp == m_Bp) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::Pop : *** FAILURE ***\n\t...stack underflow\n");
    return E_FAIL;
  }
  int64_t slot = int64_t(m_Bp) + iOffset;
  if (slot < 0 || slot >= int64_t(m_Sp)) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::Pop : *** FAILURE ***\n\t...out-of-bounds bp-relative offset\n");
    return E_FAIL;
  }
  Value top(std::move(m_Values[--m_Sp]));
  // If the target was the top slot itself, the pop has just removed it and the value is dropped.
  // With m_Bp 3, m_Sp 5 and offset 1, slot 4 is no longer below the new m_Sp of 4.
  if (uint32_t(slot) < m_Sp) m_Values[slot].AssignThrough(top);
  return S_OK;
}

HRESULT Stack::PopTemp(Value& temp) {
  if (m_Sp == m_Bp) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::Pop : *** FAILURE ***\n\t...stack underflow\n");
    return E_FAIL;
  }
  temp = std::move(m_Values[--m_Sp]);
  return S_OK;
}

// The Value leaves the stack even when its conversion to the wanted type fails; the other typed
// pops do the same.
HRESULT Stack::Pop(bool& bOut) {
  Value temp;
  HRESULT hr = PopTemp(temp);
  return FAILED(hr) ? hr : temp.GetBool(bOut);
}

HRESULT Stack::Pop(float& fOut) {
  Value temp;
  HRESULT hr = PopTemp(temp);
  return FAILED(hr) ? hr : temp.GetFloat(fOut);
}

HRESULT Stack::Pop(int32_t& iOut) {
  if (m_Sp != m_Bp && m_Values[m_Sp - 1].GetType() == Value::kType_Sint) {
    iOut = m_Values[--m_Sp].RawSint();
    // Emptied by hand, since AddSp hands out the slots above the top without clearing them.
    m_Values[m_Sp].Clear();
    return S_OK;
  }
  Value temp;
  HRESULT hr = PopTemp(temp);
  return FAILED(hr) ? hr : temp.GetSint(iOut);
}

HRESULT Stack::Pop(uint32_t& uOut) {
  if (m_Sp != m_Bp && m_Values[m_Sp - 1].GetType() == Value::kType_Uint) {
    uOut = m_Values[--m_Sp].RawUint();
    m_Values[m_Sp].Clear();
    return S_OK;
  }
  Value temp;
  HRESULT hr = PopTemp(temp);
  return FAILED(hr) ? hr : temp.GetUint(uOut);
}

HRESULT Stack::AddSp(uint32_t n) {
  if (n == 0) return S_OK;
  // With m_Sp 10, both limits 64 and n 70, the need is 80: the capacity becomes 64 + 128 = 192 and
  // the storage doubles to 128.
  if (uint64_t(m_Sp) + n > m_Capacity || m_Sp + uint64_t(n) > m_Physical) {
    if (!GrowFor(n, RoundUp64(n))) return E_FAIL;
  }
  m_Sp += n;  // the slots above the top are always uninitialised
  return S_OK;
}

HRESULT Stack::SubSp(uint32_t n) {
  // Relies on m_Bp <= m_Sp; the unsigned difference would wrap otherwise.
  if (m_Sp - m_Bp < n) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::SubSp : *** FAILURE ***\n\t...stack underflow\n");
    return E_FAIL;
  }
  for (uint32_t i = 0; i < n; ++i) m_Values[--m_Sp].Clear();
  return S_OK;
}

// Leaves the old base in slot m_Bp - 1. An open frame therefore has m_Bp of at least 1, and 0
// means that there is none.
HRESULT Stack::EnterBp() {
  HRESULT hr = Push(m_Bp);
  if (FAILED(hr)) return hr;
  m_Bp = m_Sp;
  return S_OK;
}

HRESULT Stack::LeaveBp() {
  if (m_Bp == 0) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::LeaveBp : *** FAILURE ***\n\t...there is no stack frame to leave\n");
    return E_FAIL;
  }
  uint32_t newSp = m_Bp - 1;
  const Value& saved = m_Values[newSp];
  if (saved.GetType() != Value::kType_Uint || saved.RawUint() > newSp) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::LeaveBp : *** FAILURE ***\n\t...the stack frame has been broken\n");
    return E_FAIL;
  }
  // Copied before the loop clears the slot that the reference names. Locals and link go; the
  // arguments below stay for the caller.
  m_Bp = saved.RawUint();
  while (m_Sp > newSp) m_Values[--m_Sp].Clear();
  if (m_Ep > m_Sp) m_Ep = m_Sp;  // keeps ep <= sp should a block have been left open
  return S_OK;
}

// Room for both links is made at once, so a failure leaves no half-written block. m_Bp stays, and
// the block goes on using the same frame offsets.
HRESULT Stack::EnterEp() {
  if (uint64_t(m_Sp) + 2 > m_Capacity || uint64_t(m_Sp) + 2 > m_Physical) {
    if (!GrowFor(2, kGrowStep)) return E_FAIL;
  }
  m_Values[m_Sp++].RawSetUint(m_Bp);
  m_Values[m_Sp++].RawSetUint(m_Ep);
  m_Ep = m_Sp;
  return S_OK;
}

// Unwinds to the state at EnterEp from any call depth, since the saved m_Bp also drops frames
// entered since. Entered with m_Sp 5, the block has its links in slots 5 and 6 and m_Ep 7; leaving
// brings m_Sp back to 5.
HRESULT Stack::LeaveEp() {
  if (m_Ep == 0) {
    Spool::Report(kSpool_Failure,
                  "QebScript::Stack::LeaveEp : *** FAILURE ***\n\t...there is no exception block to leave\n");
    return E_FAIL;
  }
  // Load accepts any m_Ep up to m_Sp, so a value of 1 is possible and would wrap the subtraction
  // below.
  if (m_Ep < 2 || m_Ep > m_Sp) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::LeaveEp : *** FAILURE ***\n\t...the exception block has been broken\n");
    return E_FAIL;
  }
  uint32_t newSp = m_Ep - 2;
  const Value& savedBp = m_Values[newSp];
  const Value& savedEp = m_Values[newSp + 1];
  if (savedBp.GetType() != Value::kType_Uint || savedEp.GetType() != Value::kType_Uint || savedBp.RawUint() > newSp ||
      savedEp.RawUint() > newSp) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::LeaveEp : *** FAILURE ***\n\t...the exception block has been broken\n");
    return E_FAIL;
  }
  m_Bp = savedBp.RawUint();
  m_Ep = savedEp.RawUint();
  while (m_Sp > newSp) m_Values[--m_Sp].Clear();
  return S_OK;
}

// The array is not copied, so it must outlive its use here. Names have to be cleared with a null
// pointer before others are set.
void Stack::SetNames(const NameKey* pNames, uint32_t nCount) noexcept {
  QEB_ASSERT((m_Names == 0) || (pNames == 0));
  m_Names = pNames;
  m_Count = pNames ? nCount : 0;
}

Value Stack::operator[](NameKey key) {
  if (m_Names && m_Count > 0 && m_Count <= m_Sp) {
    // Names match the topmost m_Count Values in order: with m_Sp 10 and two names, they stand for
    // slots 8 and 9. A push or pop in between shifts that mapping.
    uint32_t pp = m_Sp - m_Count;
    for (uint32_t i = 0; i < m_Count; ++i) {
      if (m_Names[i] == key) return Value(&m_Values[pp + i], true);
    }
  } else if (m_Names) {
    QebAssertFailed(__FILE__, __LINE__, "(m_Head <= Pp) && (Pp < m_Sp)");
  }
  Spool::Report(kSpool_Failure,
                "QebScript::Stack::operator [] : *** FAILURE ***\n\t...the value '0x%.8X' is not in the stack frame\n",
                key.GetHash());
  return Value();
}

void Stack::ClearAll() noexcept {
  while (m_Sp > 0) m_Values[--m_Sp].Clear();
  m_Bp = 0;
  m_Ep = 0;
}

// Writes capacity, m_Sp, m_Bp and m_Ep as four-byte words, then the live Values from the bottom
// up. Load reads the same order.
HRESULT Stack::Save(StreamWriter& writer) const {
  QEB_ASSERT(m_Names == 0);
  QEB_ASSERT(m_Count == 0);
  uint32_t words[4] = {m_Capacity, m_Sp, m_Bp, m_Ep};
  HRESULT hr = S_OK;
  for (uint32_t w : words)
    if (FAILED(hr = writer.WriteScalar(&w, 4))) return hr;
  for (uint32_t i = 0; i < m_Sp; ++i)
    if (FAILED(hr = m_Values[i].Write(writer))) return hr;
  return hr;
}

// The old contents are cleared first, so they are lost even if the stream is then refused.
HRESULT Stack::Load(StreamReader& reader) {
  QEB_ASSERT(m_Names == 0);
  QEB_ASSERT(m_Count == 0);
  ClearAll();
  uint32_t cap = 0, sp = 0, bp = 0, ep = 0;
  HRESULT hr;
  if (FAILED(hr = reader.ReadScalar(&cap, 4))) return hr;
  if (FAILED(hr = reader.ReadScalar(&sp, 4))) return hr;
  if (FAILED(hr = reader.ReadScalar(&bp, 4))) return hr;
  if (FAILED(hr = reader.ReadScalar(&ep, 4))) return hr;
  if (cap > kMaxValues || sp > cap || bp > sp || ep > sp) {
    Spool::Report(kSpool_Failure, "QebScript::Stack::Load : *** FAILURE ***\n\t...the stack in the stream is broken\n");
    return E_FAIL;
  }
  m_Capacity = std::max(m_Capacity, cap);
  // Storage grows with the Values actually read, never ahead of the data.
  for (uint32_t i = 0; i < sp; ++i) {
    if (i >= m_Physical && !Reserve(i + 1)) return E_FAIL;
    if (FAILED(hr = m_Values[i].Read(reader))) {
      // m_Sp is still 0 here, so ClearAll would not reach these slots.
      for (uint32_t j = 0; j <= i; ++j) m_Values[j].Clear();
      return hr;
    }
  }
  m_Sp = sp;
  m_Bp = bp;
  m_Ep = ep;
  return hr;
}

// Sets the names only when none are in force; otherwise the outer frame's names stay, and the
// destructor leaves them alone too.
NameFrame::NameFrame(Stack& stack, const NameKey* pNames, uint32_t nCount) noexcept
    : m_Stack(stack), m_bSet(stack.GetNames() == nullptr) {
  if (m_bSet) m_Stack.SetNames(pNames, nCount);
}

NameFrame::~NameFrame() {
  if (m_bSet) m_Stack.SetNames(nullptr, 0);
}

}  // namespace QebScript
