// A small assembler that writes compiled script chunks (".lef" files) for
// the tests: the byte-order mark, then the eleven sections as 32-bit scalars
// in the chosen byte order and raw bytes, exactly as the chunk format lays
// them out. Branch operands are rebased, global operands linked and inline
// texts collected as they are emitted.
//
// Every section's count can be overridden to build malformed chunks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sys/base/SysGuid.h"

namespace QebScriptTest {

// The stream form of one Value, built in either byte order.
struct ValueSpec {
  uint32_t uKind = 0;
  uint32_t uScalar = 0;    // kinds 3, 4, 5
  bool bBool = false;      // kind 1
  std::string text;        // kind 2 (without the NUL)
  bool bEmptyText = true;  // kind 2 written with a count of 0
  GUID guid{};             // kind 6

  static ValueSpec Undef();
  static ValueSpec Bool(bool b);
  static ValueSpec Text(const std::string& s);
  static ValueSpec Uint(uint32_t u);
  static ValueSpec Sint(int32_t s);
  static ValueSpec Float(float f);
  static ValueSpec Guid(const GUID& g);
};

// Appends scalars and raw bytes in one byte order, after the byte-order
// mark (FF 00 unswapped, 00 FF swapped).
class ByteWriter {
 public:
  explicit ByteWriter(bool bSwap = false);
  void U8(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void F32(float f);
  void Raw(const void* p, size_t n);
  void Value(const ValueSpec& v);
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

 private:
  bool m_bSwap;
  std::vector<uint8_t> m_Bytes;
};

class ChunkAssembler {
 public:
  using Label = uint32_t;

  // Globals: exports take slots 0 .. E-1 in the order added, imports the
  // slots after them. Returns the slot index.
  uint32_t Export(const char* pszName, const ValueSpec& value);
  uint32_t Import(const char* pszName);
  void Depend(const std::string& name, bool bWithNul = true);
  // A dependency entry with a stated length and raw bytes.
  void DependRaw(uint32_t uLength, const std::string& bytes);

  // Code.
  uint32_t Here() const { return uint32_t(m_Code.size()); }
  Label NewLabel();
  void Bind(Label label);
  void Op(uint32_t uOp);
  void Op(uint32_t uOp, uint32_t uOperand);
  void OpF(uint32_t uOp, float fOperand);
  // An instruction whose operand is a code position (rebased).
  void Branch(uint32_t uOp, Label target);
  // An instruction whose operand is a global slot (linked).
  void Global(uint32_t uOp, uint32_t uSlot);
  // PushT of a text placed in the inline buffer.
  void PushText(const std::string& text);
  uint32_t Inline(const std::string& text);  // offset of the text
  void InlineRaw(const std::string& bytes);  // bytes without a NUL
  void Word(uint32_t uWord);                 // a raw code word
  void Rebase(uint32_t uOffset);             // extra rebase entry
  void Link(uint32_t uOffset);               // extra linker entry

  uint32_t Static(const ValueSpec& value);
  void Asynch(const char* pszName, Label target);
  void AsynchRaw(uint32_t uKey, uint32_t uOffset);
  void Recode(Label target);
  void RecodeRaw(uint32_t uOffset) { m_Recode = uOffset; }

  // Overrides of the counts written.
  std::optional<uint32_t> globalCount, exportCount, dependCount, importCount, sourceCount, rebaseCount,
      linkerCount, staticCount, inlineCount, asynchCount;
  // Stops the file after this many sections (1 to 11).
  uint32_t sections = 11;

  std::vector<uint8_t> Build(bool bSwap = false) const;

  static uint32_t Hash(const char* pszName);

  // A script whose fibres count their runs in static slot 0, yielding after
  // each count: one run per logic tick.
  static ChunkAssembler RunCounter();

 private:
  struct Fixup {
    uint32_t uOffset;
    Label label;
  };
  std::vector<std::pair<uint32_t, ValueSpec>> m_Exports;
  std::vector<uint32_t> m_Imports;
  std::vector<std::pair<uint32_t, std::string>> m_Depends;
  std::vector<uint32_t> m_Code;
  std::vector<uint32_t> m_Rebase;
  std::vector<uint32_t> m_Linker;
  std::vector<Fixup> m_Fixups;
  std::vector<uint32_t> m_Labels;
  std::vector<ValueSpec> m_Static;
  std::string m_Inline;
  std::vector<std::pair<uint32_t, Label>> m_Asynch;
  std::vector<std::pair<uint32_t, uint32_t>> m_AsynchRaw;
  std::optional<Label> m_RecodeLabel;
  uint32_t m_Recode = 0xFFFFFFFFu;
};

}  // namespace QebScriptTest
