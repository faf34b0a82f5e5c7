/*
 * Keeps the values of one lobby option in a fixed array and moves them between devices as byte
 * records. Local edits go through the setters, which raise the changed flag when something really
 * differs, while a received record goes through Deserialise, which parses it into a separate list
 * and then applies that list. Used values fill the array from slot 0 without gaps, since AddValue
 * appends and nothing here removes, so an index below m_uUsed is the test for a usable slot. Both
 * devices must hold the same number of values, or the record is refused.
 */
#include "game/netplay/NetOptions.h"

#include <cstring>

#include "game/app/GameApp.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// Parse takes just these two bytes as an answer. A plain 0 or 1 matches neither and leaves the
// local flag alone.
constexpr uint8_t kOptionSelected = 0x33;
constexpr uint8_t kOptionNotSelected = 0x55;

// The value's block replaced by a copy of these bytes.
void CopyBlock(NetOptionValue& value, const void* pData, uint32_t uSize) {
  // The old block is freed before pData is read, so pData must not point into it. With the size
  // zeroed here too, empty input leaves a null block and size 0 that agree.
  value.Data.reset();
  value.DataSize = 0;
  if (pData == nullptr || uSize == 0) return;
  value.Data = std::make_unique<uint8_t[]>(uSize);
  std::memcpy(value.Data.get(), pData, uSize);
  value.DataSize = uSize;
}

}  // namespace

NetOptions::NetOptions(int32_t iId) : m_Id(iId), m_pLock(std::make_unique<NetHelper::Lock>()) {}

int32_t NetOptions::AddValue(uint64_t uValue, const char* pszText, const void* pData, uint32_t uSize, bool bSelected,
                             bool bHasText) {
  if (m_uUsed >= kMaxValues || uSize > kMaxDataSize) {
    QEB_ASSERT(false);
    return -1;
  }
  // The changed flag and the other values' selection are not touched. Two values added with
  // bSelected both stay selected, and FindSelectedIndex answers with the lower one until
  // SelectValue runs.
  NetOptionValue& value = m_OptionList[m_uUsed];
  value.IsUsed = 1;
  value.Value = uValue;
  value.Index = static_cast<int32_t>(m_uUsed);
  value.Selected = bSelected ? 1 : 0;
  value.HasText = bHasText ? 1 : 0;
  value.Text = pszText != nullptr ? pszText : "";
  CopyBlock(value, pData, uSize);
  // The old count is the new value's index: the first value added returns 0 and leaves the count
  // at 1.
  return static_cast<int32_t>(m_uUsed++);
}

uint32_t NetOptions::GetOptionCount(bool bUseDeclared) const {
  // With 5 used values, a declared count of 3 gives 3, while 0 or 8 gives 5, so a caller looping
  // to the result stays within the used slots.
  return bUseDeclared && m_DeclaredCount != 0 && m_DeclaredCount <= m_uUsed ? m_DeclaredCount : m_uUsed;
}

int32_t NetOptions::FindSelectedIndex() const {
  for (uint32_t i = 0; i < m_uUsed; ++i)
    if (m_OptionList[i].Selected != 0) return static_cast<int32_t>(i);
  return -1;
}

int32_t NetOptions::GetSelectedIndex() const {
  const int32_t iSelected = FindSelectedIndex();
  QEB_ASSERT(iSelected >= 0 && "false");
  return iSelected;
}

NetOptionValue* NetOptions::UsedValue(uint32_t i) {
  // The const overload does the checking. Casting const away is sound because this function runs
  // on a non-const object.
  return const_cast<NetOptionValue*>(static_cast<const NetOptions*>(this)->UsedValue(i));
}

const NetOptionValue* NetOptions::UsedValue(uint32_t i) const {
  const uint32_t optionIndex = i;
  const uint32_t optionCount = m_uUsed;
  QEB_ASSERT(optionIndex < optionCount);
  // Gives callers a null to return on if execution goes on past the assert.
  if (optionIndex >= optionCount) return nullptr;
  QEB_ASSERT(m_OptionList[optionIndex].IsUsed);
  return m_OptionList[optionIndex].IsUsed != 0 ? &m_OptionList[optionIndex] : nullptr;
}

void NetOptions::SelectValue(uint32_t i) {
  // Without this return a bad index would match no k, and the loop would deselect every value.
  if (UsedValue(i) == nullptr) return;
  for (uint32_t k = 0; k < m_uUsed; ++k) {
    const uint8_t uWanted = k == i ? 1 : 0;
    // Comparing first means that selecting the already selected value does not raise the changed
    // flag.
    if (m_OptionList[k].Selected != uWanted) {
      m_OptionList[k].Selected = uWanted;
      m_bChanged = true;
    }
  }
}

uint64_t NetOptions::GetValue(uint32_t i) const { return i < m_uUsed ? m_OptionList[i].Value : 0; }

void NetOptions::SetValue(uint64_t uValue, uint32_t i) {
  NetOptionValue* pValue = UsedValue(i);
  if (pValue == nullptr || pValue->Value == uValue) return;
  pValue->Value = uValue;
  m_bChanged = true;
}

// The getters answer a bad index quietly with a default, unlike UsedValue, which reports it. The
// single space differs from the empty text of a value added with null.
XString NetOptions::GetText(uint32_t i) const { return i < m_uUsed ? m_OptionList[i].Text : XString(" "); }

void NetOptions::SetText(const char* pszText, uint32_t i) {
  NetOptionValue* pValue = UsedValue(i);
  const char* psz = pszText != nullptr ? pszText : "";
  if (pValue == nullptr || std::strcmp(pValue->Text.c_str(), psz) == 0) return;
  pValue->Text = psz;
  m_bChanged = true;
}

// Set by AddValue alone: SetText and Apply leave it, so a value added without text goes on being
// sent with an empty one.
bool NetOptions::HasText(uint32_t i) const { return i < m_uUsed && m_OptionList[i].HasText != 0; }

bool NetOptions::IsSelected(uint32_t i) const { return i < m_uUsed && m_OptionList[i].Selected != 0; }

const uint8_t* NetOptions::GetData(uint32_t i, uint32_t& uSize) const {
  uSize = 0;
  if (i >= m_uUsed || !m_OptionList[i].Data) return nullptr;
  uSize = m_OptionList[i].DataSize;
  return m_OptionList[i].Data.get();
}

void NetOptions::SetData(const void* pData, uint32_t uSize, uint32_t i) {
  NetOptionValue* pValue = UsedValue(i);
  if (pValue == nullptr) return;
  if (uSize > kMaxDataSize) {
    QEB_ASSERT(false && "len <= kMaxDataSize");
    return;
  }
  // Null data counts as 0 bytes whatever uSize says, so clearing a value that has no block is no
  // change.
  const uint32_t uNewSize = pData != nullptr ? uSize : 0;
  // Sizes are compared first, so memcmp reads no further than either block and is not reached with
  // null pointers.
  const bool bSame = pValue->DataSize == uNewSize &&
                     (uNewSize == 0 || std::memcmp(pValue->Data.get(), pData, uNewSize) == 0);
  if (bSame) return;
  CopyBlock(*pValue, pData, uNewSize);
  m_bChanged = true;
}

uint8_t* NetOptions::Serialise(uint8_t* pPos, const uint8_t* pEnd) const {
  // An option without values is sent as this count alone. The id and the declared count are
  // repeated with each value.
  pPos = NetHelper::WriteUint32(pPos, pEnd, m_uUsed);
  for (uint32_t i = 0; i < m_uUsed && pPos != nullptr; ++i) {
    const NetOptionValue& value = m_OptionList[i];
    pPos = NetHelper::WriteUint32(pPos, pEnd, static_cast<uint32_t>(m_Id));
    pPos = NetHelper::WriteUint32(pPos, pEnd, m_DeclaredCount);
    pPos = NetHelper::WriteUint32(pPos, pEnd, static_cast<uint32_t>(value.Index));
    pPos = NetHelper::WriteBool(pPos, pEnd, value.Selected != 0);
    pPos = NetHelper::WriteUint64(pPos, pEnd, value.Value);
    pPos = NetHelper::WriteString(pPos, pEnd, value.HasText != 0 ? value.Text.c_str() : "");
    // Blocks are at most kMaxDataSize bytes, so both sizes are the bytes
    // written.
    pPos = NetHelper::WriteUint32(pPos, pEnd, value.DataSize);
    pPos = NetHelper::WriteBlock(pPos, pEnd, value.Data.get(), value.DataSize, kMaxDataSize);
  }
  return pPos;
}

const uint8_t* NetOptions::Parse(const uint8_t* pPos, const uint8_t* pEnd, Parsed& parsed) const {
  parsed.items.clear();
  parsed.pBase = pPos;
  parsed.pszFault = nullptr;
  // Clearing the items keeps a half-read list from being applied.
  const auto Refuse = [&parsed](const char* pszFault) -> const uint8_t* {
    parsed.items.clear();
    parsed.pszFault = pszFault;
    return nullptr;
  };
  uint32_t optCount = 0;
  pPos = NetHelper::ReadUint32(pPos, pEnd, optCount);
  if (pPos == nullptr) return Refuse("the record is cut short");
  if (optCount != GetOptionCount(false)) {
    QEB_ASSERT(optCount == GetOptionCount(false) && "optCount==GetOptionCount(false)");
    return Refuse("its value count differs from the option's");
  }
  // The count equals m_uUsed by now, so a received number cannot make this larger than 128 items.
  parsed.items.resize(optCount);
  for (Parsed::Item& item : parsed.items) {
    uint32_t uId = 0;
    uint8_t uSelected = 0;
    pPos = NetHelper::ReadUint32(pPos, pEnd, uId);
    pPos = NetHelper::ReadUint32(pPos, pEnd, item.uDeclared);
    pPos = NetHelper::ReadUint32(pPos, pEnd, item.uIndex);
    pPos = NetHelper::ReadByte(pPos, pEnd, uSelected);
    pPos = NetHelper::ReadUint64(pPos, pEnd, item.uValue);
    // One test covers the five reads above; it must come before the pointer arithmetic on pPos
    // below.
    if (pPos == nullptr) return Refuse("the record is cut short");
    // A declared count is the sender's count of this option's values; lists
    // run to it, so one past the values held here is refused.
    if (item.uDeclared > optCount) return Refuse("its declared count is more than the option's values");
    const uint32_t destIndex = item.uIndex;
    if (destIndex >= kMaxValues) return Refuse("a value index is 128 or more");
    if (destIndex >= m_uUsed || m_OptionList[destIndex].IsUsed == 0) return Refuse("it names an unused value");
    if (uSelected == kOptionSelected || uSelected == kOptionNotSelected) {
      item.bSelectedKnown = true;
      item.bSelected = uSelected == kOptionSelected;
    } else {
      QEB_ASSERT(false);  // a selected byte other than 0x33 or 0x55 leaves the flag
    }
    // The search stops at pEnd, and a record that ends just before its text counts as having no
    // end. For "abc" and its 0, uLength is 3 and pPos moves on by 4.
    const void* pZero = pPos < pEnd ? std::memchr(pPos, 0, static_cast<size_t>(pEnd - pPos)) : nullptr;
    if (pZero == nullptr) return Refuse("a text has no end");
    const uint32_t uLength = static_cast<uint32_t>(static_cast<const uint8_t*>(pZero) - pPos);
    item.bText = uLength != 0;
    if (item.bText) item.Text.Assign(reinterpret_cast<const char*>(pPos), uLength);
    pPos += uLength + 1;
    uint32_t uSize = 0;
    uint32_t uBlockSize = 0;
    pPos = NetHelper::ReadUint32(pPos, pEnd, uSize);
    pPos = NetHelper::ReadUint32(pPos, pEnd, uBlockSize);
    if (pPos == nullptr) return Refuse("the record is cut short");
    if (uSize > kMaxDataSize || uBlockSize > kMaxDataSize) return Refuse("a data block is over 65,536 bytes");
    if (uSize != uBlockSize) return Refuse("a data block's two sizes differ");
    // Compares the bytes left instead of forming pPos + uBlockSize, which could point past the
    // buffer.
    if (static_cast<uint64_t>(pEnd - pPos) < uBlockSize) return Refuse("the record is cut short");
    // Only the offset is kept; the block's bytes are copied once, in Apply.
    item.uDataOffset = static_cast<uint32_t>(pPos - parsed.pBase);
    item.uDataSize = uBlockSize;
    pPos += uBlockSize;
  }
  return pPos;
}

void NetOptions::Apply(const Parsed& parsed) {
  for (const Parsed::Item& item : parsed.items) {
    // Written for each item, so the last one's count stands. A record without values leaves the
    // old count.
    m_DeclaredCount = item.uDeclared;
    // No bounds test is needed here because Parse refused any index not below m_uUsed. The option
    // must therefore be the one the record was parsed against.
    NetOptionValue& value = m_OptionList[item.uIndex];
    value.Index = static_cast<int32_t>(item.uIndex);
    if (item.bSelectedKnown) value.Selected = item.bSelected ? 1 : 0;
    value.Value = item.uValue;
    if (item.bText) value.Text = item.Text;
    CopyBlock(value, parsed.pBase + item.uDataOffset, item.uDataSize);
  }
}

const uint8_t* NetOptions::Deserialise(const uint8_t* pPos, const uint8_t* pEnd) {
  Parsed parsed;
  const uint8_t* pNext = Parse(pPos, pEnd, parsed);
  if (pNext == nullptr) {
    // Parse's refusals go through Refuse, which sets the fault text printed here.
    GameApp::Log(30, "NetOptions", "option %d: a received record is refused: %s", m_Id, parsed.pszFault);
    return nullptr;
  }
  Apply(parsed);
  return pNext;
}
