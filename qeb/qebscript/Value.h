// The one value type of the script language.
//
// Every slot of a fibre's stack, of a chunk's global and static segments and
// of the global store holds a Value: a tagged cell that holds a boolean, a
// text, a 32-bit unsigned or signed integer, a 32-bit float, a GUID, a native
// function ("trap") or a reference to another Value. Values convert between
// kinds on demand; every getter but GetMethod and GetXref is sticky: a
// successful conversion from another kind replaces the Value (the final
// target when reached through references) with the converted result.
//
// Texts and GUIDs live in shared blocks {u32 reference count, u32 byte count}
// followed by the bytes; copying a Value adds a reference. One static block
// of zero bytes stands for the empty text and the null GUID and is never
// freed.
//
// In memory a Value is a 32-bit kind and a payload wide enough for a host
// pointer; its stream form (Write/Read) is the fixed 32-bit form: the kind
// word, then the payload of the kind, field by field through the scalar
// stream writer and reader.
//
// Failures are recorded in the script error spool (level 0) and returned as
// E_FAIL; nothing throws. Values are used only by the thread that runs the
// script system.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class StreamWriter;
class StreamReader;

namespace QebScript {

class Stack;
class Store;

// Result of a native that asks the calling script to throw.
inline constexpr HRESULT E_ABORT = SysResult(0x80004004u);

// A native function: called with the calling fibre's stack and the store.
using Trap = HRESULT (*)(Stack& stack, Store& store);

// The case-insensitive name hash of a parameter or global name (the token
// name hash: 5381, then (h * 33) ^ tolower(c)). Compared as a plain number.
class NameKey {
 public:
  constexpr NameKey() noexcept : m_Key(5381u) {}
  NameKey(const char* pszName) noexcept;  // NOLINT: built from names by design
  static constexpr NameKey FromHash(uint32_t uHash) noexcept { return NameKey(uHash, 0); }

  constexpr uint32_t GetHash() const noexcept { return m_Key; }
  constexpr bool operator==(const NameKey& other) const noexcept { return m_Key == other.m_Key; }
  constexpr bool operator!=(const NameKey& other) const noexcept { return m_Key != other.m_Key; }
  constexpr bool operator<(const NameKey& other) const noexcept { return m_Key < other.m_Key; }

 private:
  constexpr NameKey(uint32_t uHash, int) noexcept : m_Key(uHash) {}
  uint32_t m_Key;
};

class Value {
 public:
  enum Type : uint32_t {
    kType_Undef = 0,
    kType_Bool = 1,
    kType_Text = 2,
    kType_Uint = 3,
    kType_Sint = 4,
    kType_Float = 5,
    kType_Guid = 6,
    kType_Trap = 7,
    kType_Xref = 8,
  };

  Value() noexcept : m_Type(kType_Undef) { m_Data.m_U = 0; }
  Value(const Value& other) noexcept;
  Value(Value&& other) noexcept;
  // By reference: a reference to pSource (kind 8); otherwise a copy of
  // *pSource, or an uninitialised Value when pSource is null.
  Value(const Value* pSource, bool bByReference) noexcept;
  ~Value() { Release(); }
  Value& operator=(const Value& other) noexcept;
  Value& operator=(Value&& other) noexcept;

  // Releases the payload; the Value becomes uninitialised.
  void Clear() noexcept;
  // Follows references from this Value to its final target (stopping should
  // the walk reach pSource itself), releases the target's payload and copies
  // pSource into it.
  void AssignThrough(const Value& source) noexcept;
  // Follows references and compares the final target's kind.
  bool Is(uint32_t uType) const noexcept;

  // The kind of this cell itself (references are not followed).
  uint32_t GetType() const noexcept { return m_Type; }
  // The Value that references lead to (this Value when it is no reference).
  const Value& Target() const noexcept;
  Value& Target() noexcept;

  // Setters follow references to the final target and replace it.
  HRESULT SetBool(bool bValue) noexcept;
  HRESULT SetUint(uint32_t uValue) noexcept;
  HRESULT SetSint(int32_t iValue) noexcept;
  // A non-finite number fails and leaves the target uninitialised.
  HRESULT SetFloat(float fValue) noexcept;
  HRESULT SetText(const char* pszText);
  HRESULT SetGuid(const GUID* pGuid);
  HRESULT SetMethod(Trap pfnTrap) noexcept;
  // Replaces this Value itself (no reference followed) with a reference to
  // pValue, or to pValue's own target when pValue is a reference.
  HRESULT SetXref(Value* pValue) noexcept;

  HRESULT GetBool(bool& bOut);
  HRESULT GetUint(uint32_t& uOut);
  HRESULT GetSint(int32_t& iOut);
  HRESULT GetFloat(float& fOut);
  // The pointer stays valid while the Value keeps its text.
  HRESULT GetText(const char*& pszOut);
  HRESULT GetGuid(const GUID*& pOut);
  HRESULT GetMethod(Trap& pfnOut);
  HRESULT GetXref(Value*& pOut);
  // The index of the Value's text among ppszNames (compared without regard
  // to case); the Value itself becomes text.
  HRESULT GetUint(uint32_t& uOut, uint32_t nCount, const char* const* ppszNames);

  // Byte count of a text (including its NUL) or GUID block; 0 for the
  // shared empty block and for other kinds.
  uint32_t GetBlockSize() const noexcept;
  // True when the Value's text or GUID is the shared empty block.
  bool UsesEmptyBlock() const noexcept;
  // Number of Values holding this Value's text or GUID block (0 for the
  // shared empty block and for other kinds).
  uint32_t GetBlockRefs() const noexcept;

  // The stream form.
  HRESULT Write(StreamWriter& writer) const;
  // Releases the payload, then reads kind and payload. Kinds 7 and 8 (never
  // written) and unknown kinds are refused.
  HRESULT Read(StreamReader& reader);

  // Raw payload access for the virtual machine; the caller has checked the
  // kind of this cell.
  uint32_t RawUint() const noexcept { return m_Data.m_U; }
  int32_t RawSint() const noexcept { return m_Data.m_S; }
  float RawFloat() const noexcept { return m_Data.m_F; }
  const char* RawText() const noexcept { return m_Data.m_T; }
  Trap RawTrap() const noexcept { return m_Data.m_M; }
  // Stores a scalar kind without any check (the value is known good).
  void RawSetUint(uint32_t u) noexcept { Release(); m_Type = kType_Uint; m_Data.m_U = u; }
  void RawSetSint(int32_t s) noexcept { Release(); m_Type = kType_Sint; m_Data.m_S = s; }
  void RawSetBool(bool b) noexcept { Release(); m_Type = kType_Bool; m_Data.m_U = b ? 1u : 0u; }

 private:
  union Data {
    uint32_t m_U;
    int32_t m_S;
    float m_F;
    char* m_T;     // characters behind a shared block header
    GUID* m_G;     // 16 bytes behind a shared block header
    Trap m_M;
    Value* m_X;
  };

  bool Shares() const noexcept { return m_Type == kType_Text || m_Type == kType_Guid; }
  void AddRefBlock() noexcept;
  void Release() noexcept;
  // Stores a new text block of nBytes bytes (copied, the last one must be
  // the NUL) in this very cell.
  void StoreText(const char* pText, uint32_t nBytes);
  void StoreGuid(const GUID& guid);

  uint32_t m_Type;
  Data m_Data;
};

}  // namespace QebScript
