/*
 * Collects the parts of a compiled script chunk in vectors and turns them into bytes for the
 * loader tests. The emitting calls append code words and note which operands hold a branch target
 * or a global slot, while values, texts and names go to tables of their own. Build resolves labels
 * on a copy of the code and writes the sections in order through a ByteWriter, so a branch may be
 * emitted before its label is bound. A count override changes just the number written, not the
 * data after it, which is how the tests make the two disagree.
 */
#include "tests/qeb/qebscript/ChunkAssembler.h"

#include <cstring>
#include <utility>

#include "qeb/qebscript/Vmach.h"

namespace QebScriptTest {

ValueSpec ValueSpec::Undef() { return ValueSpec{}; }

ValueSpec ValueSpec::Bool(bool b) {
  ValueSpec v;
  v.uKind = 1;
  v.bBool = b;
  return v;
}

ValueSpec ValueSpec::Text(const std::string& s) {
  ValueSpec v;
  v.uKind = 2;
  v.text = s;
  // An empty text is written as a bare count of 0. Clearing this flag afterwards gives the other
  // form, a count of 1 and a lone NUL.
  v.bEmptyText = s.empty();
  return v;
}

ValueSpec ValueSpec::Uint(uint32_t u) {
  ValueSpec v;
  v.uKind = 3;
  v.uScalar = u;
  return v;
}

ValueSpec ValueSpec::Sint(int32_t s) {
  ValueSpec v;
  v.uKind = 4;
  // Keeps the two's complement bits, so -4 is stored as 0xFFFFFFFC and shares the unsigned path in
  // Value.
  v.uScalar = uint32_t(s);
  return v;
}

ValueSpec ValueSpec::Float(float f) {
  ValueSpec v;
  v.uKind = 5;
  // Copies the bit pattern instead of converting the number: 2.5f becomes 0x40200000, not 2.
  std::memcpy(&v.uScalar, &f, 4);
  return v;
}

ValueSpec ValueSpec::Guid(const GUID& g) {
  ValueSpec v;
  v.uKind = 6;
  v.guid = g;
  return v;
}

ByteWriter::ByteWriter(bool bSwap) : m_bSwap(bSwap) {
  // The mark 0x00FF (0xFF00 when swapping) in little-endian order.
  if (bSwap) {
    m_Bytes.push_back(0x00);
    m_Bytes.push_back(0xFF);
  } else {
    m_Bytes.push_back(0xFF);
    m_Bytes.push_back(0x00);
  }
}

void ByteWriter::U8(uint8_t v) { m_Bytes.push_back(v); }

void ByteWriter::U16(uint16_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  if (m_bSwap) std::swap(b[0], b[1]);
  Raw(b, 2);
}

void ByteWriter::U32(uint32_t v) {
  // Shifts fix the order whatever the host's own is: 0x11223344 gives 44 33 22 11, and 11 22 33 44
  // when swapping.
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  if (m_bSwap) {
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
  }
  Raw(b, 4);
}

void ByteWriter::F32(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  U32(u);
}

// Bytes go out as they are in both byte orders, so multi-byte scalars must use U16 or U32 instead.
void ByteWriter::Raw(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  m_Bytes.insert(m_Bytes.end(), b, b + n);
}

void ByteWriter::Value(const ValueSpec& v) {
  U32(v.uKind);
  switch (v.uKind) {
    case 1:
      U8(v.bBool ? 1 : 0);
      break;
    case 2:
      if (v.bEmptyText) {
        U32(0);
      } else {
        // The count includes the NUL: "static" is written as 7 followed by seven bytes.
        U32(uint32_t(v.text.size() + 1));
        Raw(v.text.c_str(), v.text.size() + 1);
      }
      break;
    case 3:
    case 4:
    case 5:
      U32(v.uScalar);
      break;
    case 6:
      // The first three fields are scalars and follow the byte order; the last eight bytes are a
      // plain array and do not.
      U32(v.guid.Data1);
      U16(v.guid.Data2);
      U16(v.guid.Data3);
      Raw(v.guid.Data4, 8);
      break;
    // Kind 0 has no payload. An unknown kind also ends after its kind word, which lets a test
    // write kind 9.
    default:
      break;
  }
}

uint32_t ChunkAssembler::Hash(const char* pszName) {
  // The name hash: 5381, then (h * 33) ^ tolower(c), bytes sign-extended.
  uint32_t h = 5381;
  for (const char* p = pszName; *p; ++p) {
    // The cast gives the same key whether plain char is signed or not: byte 0xE9 enters the XOR as
    // 0xFFFFFFE9. For both "A" and "a" the result is 5381 * 33 = 177573, XOR 97, which is 177604.
    int c = static_cast<signed char>(*p);
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    h = (h * 33u) ^ uint32_t(c);
  }
  return h;
}

uint32_t ChunkAssembler::Export(const char* pszName, const ValueSpec& value) {
  m_Exports.emplace_back(Hash(pszName), value);
  return uint32_t(m_Exports.size() - 1);
}

uint32_t ChunkAssembler::Import(const char* pszName) {
  m_Imports.push_back(Hash(pszName));
  // Import slots start after the exports known at this moment: with two exports the first import
  // is slot 2. Add all exports first, because a later one moves the imports up and makes slots
  // already returned stale.
  return uint32_t(m_Exports.size() + m_Imports.size() - 1);
}

void ChunkAssembler::Depend(const std::string& name, bool bWithNul) {
  std::string bytes = name;
  if (bWithNul) bytes.push_back('\0');
  // The stored length counts the NUL when there is one, so "lib" is entered with length 4.
  m_Depends.emplace_back(uint32_t(bytes.size()), bytes);
}

void ChunkAssembler::DependRaw(uint32_t uLength, const std::string& bytes) {
  m_Depends.emplace_back(uLength, bytes);
}

ChunkAssembler::Label ChunkAssembler::NewLabel() {
  // Placeholder until Bind. A label that is used but not bound is written as this value.
  m_Labels.push_back(0xFFFFFFFFu);
  return Label(m_Labels.size() - 1);
}

// Positions count 32-bit code words, not bytes. Binding a label again moves all its uses, since
// they are looked up in Build.
void ChunkAssembler::Bind(Label label) { m_Labels[label] = Here(); }

void ChunkAssembler::Op(uint32_t uOp) { m_Code.push_back(uOp); }

void ChunkAssembler::Op(uint32_t uOp, uint32_t uOperand) {
  m_Code.push_back(uOp);
  m_Code.push_back(uOperand);
}

void ChunkAssembler::OpF(uint32_t uOp, float fOperand) {
  uint32_t u;
  std::memcpy(&u, &fOperand, 4);
  Op(uOp, u);
}

void ChunkAssembler::Branch(uint32_t uOp, Label target) {
  m_Code.push_back(uOp);
  // Here() must be read after the opcode is pushed and before the operand is, so that fixup and
  // rebase entry both point at the operand word. The 0 pushed last just holds the place.
  m_Fixups.push_back(Fixup{Here(), target});
  m_Rebase.push_back(Here());
  m_Code.push_back(0);
}

void ChunkAssembler::Global(uint32_t uOp, uint32_t uSlot) {
  m_Code.push_back(uOp);
  m_Linker.push_back(Here());
  m_Code.push_back(uSlot);
}

uint32_t ChunkAssembler::Inline(const std::string& text) {
  // The offset is in bytes: after "inline" is placed at 0, the next text starts at 7.
  uint32_t offs = uint32_t(m_Inline.size());
  m_Inline += text;
  m_Inline.push_back('\0');
  return offs;
}

void ChunkAssembler::InlineRaw(const std::string& bytes) { m_Inline += bytes; }

void ChunkAssembler::PushText(const std::string& text) { Op(59, Inline(text)); }

void ChunkAssembler::Word(uint32_t uWord) { m_Code.push_back(uWord); }

void ChunkAssembler::Rebase(uint32_t uOffset) { m_Rebase.push_back(uOffset); }

void ChunkAssembler::Link(uint32_t uOffset) { m_Linker.push_back(uOffset); }

uint32_t ChunkAssembler::Static(const ValueSpec& value) {
  m_Static.push_back(value);
  return uint32_t(m_Static.size() - 1);
}

void ChunkAssembler::Asynch(const char* pszName, Label target) {
  m_Asynch.emplace_back(Hash(pszName), target);
}

void ChunkAssembler::AsynchRaw(uint32_t uKey, uint32_t uOffset) { m_AsynchRaw.emplace_back(uKey, uOffset); }

void ChunkAssembler::Recode(Label target) { m_RecodeLabel = target; }

std::vector<uint8_t> ChunkAssembler::Build(bool bSwap) const {
  // Patching a copy leaves the assembler unchanged, so one object can be built in both byte
  // orders.
  std::vector<uint32_t> code = m_Code;
  for (const Fixup& f : m_Fixups) code[f.uOffset] = m_Labels[f.label];
  ByteWriter w(bSwap);
  const uint32_t e = uint32_t(m_Exports.size());
  const uint32_t i = uint32_t(m_Imports.size());
  uint32_t n = 0;
  // Counts the sections asked for and refuses those past the limit. With sections = 2 the global
  // count and the exports are written and the data ends there; with 0 just the byte-order mark
  // remains.
  auto more = [&]() { return ++n <= sections; };

  if (more()) w.U32(globalCount.value_or(e + i));
  if (more()) {
    w.U32(exportCount.value_or(e));
    for (const auto& [key, value] : m_Exports) {
      w.U32(key);
      w.Value(value);
    }
  }
  if (more()) {
    w.U32(dependCount.value_or(uint32_t(m_Depends.size())));
    for (const auto& [len, bytes] : m_Depends) {
      // The stated length is written apart from the real bytes, so DependRaw can promise more than
      // it delivers.
      w.U32(len);
      w.Raw(bytes.data(), bytes.size());
    }
  }
  if (more()) {
    w.U32(importCount.value_or(i));
    for (uint32_t key : m_Imports) w.U32(key);
  }
  if (more()) {
    w.U32(sourceCount.value_or(uint32_t(code.size())));
    for (uint32_t word : code) w.U32(word);
  }
  if (more()) {
    w.U32(rebaseCount.value_or(uint32_t(m_Rebase.size())));
    for (uint32_t offs : m_Rebase) w.U32(offs);
  }
  if (more()) {
    w.U32(linkerCount.value_or(uint32_t(m_Linker.size())));
    for (uint32_t offs : m_Linker) w.U32(offs);
  }
  if (more()) {
    w.U32(staticCount.value_or(uint32_t(m_Static.size())));
    for (const ValueSpec& v : m_Static) w.Value(v);
  }
  if (more()) {
    w.U32(inlineCount.value_or(uint32_t(m_Inline.size())));
    w.Raw(m_Inline.data(), m_Inline.size());
  }
  if (more()) {
    // One count covers both lists, with the labelled entries written before the raw ones.
    w.U32(asynchCount.value_or(uint32_t(m_Asynch.size() + m_AsynchRaw.size())));
    for (const auto& [key, label] : m_Asynch) {
      w.U32(key);
      w.U32(m_Labels[label]);
    }
    for (const auto& [key, offs] : m_AsynchRaw) {
      w.U32(key);
      w.U32(offs);
    }
  }
  // A label set through Recode wins over an offset given to RecodeRaw.
  if (more()) w.U32(m_RecodeLabel ? m_Labels[*m_RecodeLabel] : m_Recode);
  return w.Bytes();
}

ChunkAssembler ChunkAssembler::RunCounter() {
  using V = QebScript::Vmach;
  ChunkAssembler a;
  a.Static(ValueSpec::Uint(0));
  const Label top = a.NewLabel();
  a.Bind(top);
  a.Op(V::kOp_PushSsr, 0);
  a.Op(V::kOp_IncU);
  a.Op(V::kOp_PopSsr, 0);
  a.Op(V::kOp_Yield);
  // The operand lands in word 7 of the code and is patched to 0, the position of top, so the loop
  // runs again after each yield.
  a.Branch(V::kOp_Bru, top);
  return a;
}

}  // namespace QebScriptTest
