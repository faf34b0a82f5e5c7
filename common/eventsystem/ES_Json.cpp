/*
 * Builds Json::Value trees from text and reads typed values out of them, with a default for a
 * value of the wrong type. Both ParseText overloads go through ParseWith, which tries PlainReader
 * and, when that gives up, starts over with Json::Reader, so error messages come from the second
 * reader alone. Given a NameTable, PlainReader puts pointers to interned names into the objects it
 * builds, which ties the tree to the table's lifetime. The functions after the parsers keep no
 * state and test a value's JSON type before they convert it.
 */
#include "common/eventsystem/ES_Json.h"

#include <json/json.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A reader of the plain form only: it gives up on anything else, and the
// library's reader then reads the whole text.
class PlainReader {
 public:
  // pNames may be null, and member names are then copied into the values. The text needs no
  // terminator, because reads are checked against pEnd.
  PlainReader(const char* pBegin, const char* pEnd, ES_Json::NameTable* pNames)
      : m_p(pBegin), m_pEnd(pEnd), m_pNames(pNames) {}

  // Succeeds only when one value and trailing spaces use up the whole text. On false, root may
  // hold a half-built tree, which ParseWith throws away.
  bool ReadRoot(Json::Value& root) {
    if (!ReadValue(root, 0)) return false;
    SkipSpaces();
    return m_p == m_pEnd;
  }

 private:
  // Well inside the library's own nesting limit.
  static constexpr int kMaxDepth = 256;

  void SkipSpaces() {
    while (m_p != m_pEnd && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
  }

  // Past the spaces and then c, when c is next.
  bool SkipPast(char c) {
    SkipSpaces();
    if (m_p == m_pEnd || *m_p != c) return false;
    ++m_p;
    return true;
  }

  // Does not look at what follows the word: in "truex" the word matches, and the caller then fails
  // on the x.
  bool Match(const char* pszWord, size_t uLength) {
    if (static_cast<size_t>(m_pEnd - m_p) < uLength) return false;
    for (size_t i = 0; i < uLength; ++i)
      if (m_p[i] != pszWord[i]) return false;
    m_p += uLength;
    return true;
  }

  // The characters of a string without escapes, after its opening quote.
  bool ReadString(const char*& pStart, const char*& pStop) {
    pStart = m_p;
    while (m_p != m_pEnd && *m_p != '"') {
      // An escape would have to be decoded, while the result here is just two pointers into the
      // text.
      if (*m_p == '\\') return false;
      ++m_p;
    }
    if (m_p == m_pEnd) return false;
    pStop = m_p++;
    return true;
  }

  // Whole numbers that fit a signed 64-bit value with room to spare, read
  // as the library reads them (leading zeros allowed).
  bool ReadNumber(Json::Value& out) {
    const bool bNegative = *m_p == '-';
    if (bNegative) ++m_p;
    const char* pDigits = m_p;
    int64_t iValue = 0;
    while (m_p != m_pEnd && *m_p >= '0' && *m_p <= '9') {
      // A 19th digit gives up, leading zeros counted. Eighteen digits reach at most
      // 999999999999999999, so neither the multiplication nor the later negation can overflow an
      // int64_t.
      if (m_p - pDigits == 18) return false;
      iValue = iValue * 10 + (*m_p++ - '0');
    }
    // A lone "-" has no digits.
    if (m_p == pDigits) return false;
    if (m_p != m_pEnd && (*m_p == '.' || *m_p == 'e' || *m_p == 'E')) return false;
    // The library keeps positive numbers above the 32-bit signed range as
    // unsigned.
    if (bNegative)
      out = Json::Value(static_cast<Json::Int64>(-iValue));
    else if (iValue > INT32_MAX)
      out = Json::Value(static_cast<Json::UInt64>(iValue));
    else
      out = Json::Value(static_cast<Json::Int64>(iValue));
    return true;
  }

  bool ReadValue(Json::Value& out, int iDepth) {
    SkipSpaces();
    if (m_p == m_pEnd) return false;
    switch (*m_p) {
      case '{':
        ++m_p;
        return ReadObject(out, iDepth + 1);
      case '[':
        ++m_p;
        return ReadArray(out, iDepth + 1);
      case '"': {
        ++m_p;
        const char* pStart = nullptr;
        const char* pStop = nullptr;
        if (!ReadString(pStart, pStop)) return false;
        // Built from a range, so a NUL byte inside the string does not cut it short.
        out = Json::Value(pStart, pStop);
        return true;
      }
      case 't':
        if (!Match("true", 4)) return false;
        out = Json::Value(true);
        return true;
      case 'f':
        if (!Match("false", 5)) return false;
        out = Json::Value(false);
        return true;
      case 'n':
        if (!Match("null", 4)) return false;
        out = Json::Value();
        return true;
      default:
        if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) return ReadNumber(out);
        return false;
    }
  }

  bool ReadObject(Json::Value& out, int iDepth) {
    // ReadRoot starts at depth 0 and a container reads at its parent's depth plus one, so 256
    // nested containers are read and the 257th gives up. This bounds the recursion.
    if (iDepth > kMaxDepth) return false;
    out = Json::Value(Json::objectValue);
    if (SkipPast('}')) return true;
    for (;;) {
      // After a comma a name must follow, so {"a":1,} gives up here.
      if (!SkipPast('"')) return false;
      const char* pKey = nullptr;
      const char* pKeyEnd = nullptr;
      if (!ReadString(pKey, pKeyEnd)) return false;
      if (!SkipPast(':')) return false;
      // A repeated name takes the later value, as the library's reader does.
      Json::Value* pMember = nullptr;
      // StaticString makes the object keep the pointer instead of a copy. It is read as a
      // NUL-terminated string, so a name holding a NUL would be cut short and takes the branch
      // with an explicit length.
      if (m_pNames != nullptr && std::memchr(pKey, 0, static_cast<size_t>(pKeyEnd - pKey)) == nullptr)
        pMember = &out[Json::StaticString(m_pNames->Intern(pKey, pKeyEnd))];
      else
        pMember = out.demand(pKey, pKeyEnd);
      // The value is read in place, and a successful read assigns it whole, so nothing of an
      // earlier value under the same name remains.
      if (!ReadValue(*pMember, iDepth)) return false;
      if (SkipPast('}')) return true;
      if (!SkipPast(',')) return false;
    }
  }

  bool ReadArray(Json::Value& out, int iDepth) {
    if (iDepth > kMaxDepth) return false;
    out = Json::Value(Json::arrayValue);
    if (SkipPast(']')) return true;
    for (;;) {
      Json::Value element;
      if (!ReadValue(element, iDepth)) return false;
      out.append(std::move(element));
      if (SkipPast(']')) return true;
      if (!SkipPast(',')) return false;
    }
  }

  const char* m_p;
  const char* m_pEnd;
  ES_Json::NameTable* m_pNames;
};

}  // namespace

namespace ES_Json {

// The names in an open-addressed table (linear probing, at most half full)
// by a hash of their bytes; the strings themselves in a deque, where they
// never move.
struct NameTable::Names {
  // A null pName marks a free slot. The hash is kept so that Grow need not read the names again.
  struct Slot {
    uint64_t uHash = 0;
    const std::string* pName = nullptr;
  };
  std::deque<std::string> stored;
  // The size must stay a power of two, because slots are picked with size - 1 as a bit mask.
  std::vector<Slot> slots = std::vector<Slot>(64);

  // Entries are placed anew because the mask gains a bit: hash 70 belongs in slot 6 of 64 but in
  // slot 70 of 128. The strings are not touched, so pointers already handed out stay valid.
  void Grow() {
    std::vector<Slot> old = std::move(slots);
    slots.assign(old.size() * 2, Slot{});
    for (const Slot& slot : old)
      if (slot.pName != nullptr) slots[FreeSlot(slot.uHash)] = slot;
  }
  // Ends only if some slot is free, which the half-full limit in Intern ensures.
  size_t FreeSlot(uint64_t uHash) const {
    const size_t uMask = slots.size() - 1;
    size_t i = static_cast<size_t>(uHash) & uMask;
    while (slots[i].pName != nullptr) i = (i + 1) & uMask;
    return i;
  }
};

NameTable::NameTable() : m_pNames(std::make_unique<Names>()) {}
// Defined here, where Names is complete, as unique_ptr needs in order to delete it.
NameTable::~NameTable() = default;

const char* NameTable::Intern(const char* pBegin, const char* pEnd) {
  const size_t uLength = static_cast<size_t>(pEnd - pBegin);
  uint64_t uHash = 14695981039346656037ull;  // FNV-1a
  for (const char* p = pBegin; p != pEnd; ++p) uHash = (uHash ^ static_cast<uint8_t>(*p)) * 1099511628211ull;
  // Mixes high bits into the low ones, the only bits the mask uses.
  uHash ^= uHash >> 29;
  Names& names = *m_pNames;
  const size_t uMask = names.slots.size() - 1;
  // Names are never removed, so the first free slot proves that the name is absent.
  for (size_t i = static_cast<size_t>(uHash) & uMask; names.slots[i].pName != nullptr; i = (i + 1) & uMask) {
    const Names::Slot& slot = names.slots[i];
    if (slot.uHash == uHash && slot.pName->size() == uLength && std::memcmp(slot.pName->data(), pBegin, uLength) == 0)
      return slot.pName->c_str();
  }
  // With 64 slots, 32 names fit; the 33rd gives 66 > 64 and doubles the table first.
  if ((names.stored.size() + 1) * 2 > names.slots.size()) names.Grow();
  const std::string& stored = names.stored.emplace_back(pBegin, uLength);
  // The slot is searched for again, as Grow may have changed the mask.
  names.slots[names.FreeSlot(uHash)] = Names::Slot{uHash, &stored};
  return stored.c_str();
}

namespace {

bool ParseWith(const char* pBegin, const char* pEnd, Json::Value& root, std::string& strErrors, NameTable* pNames) {
  if (PlainReader(pBegin, pEnd, pNames).ReadRoot(root)) return true;
  // Drops what PlainReader had built. The library's reader then copies its names, even when a
  // table was given.
  root = Json::Value();
  Json::Reader reader;
  if (reader.parse(pBegin, pEnd, root, false)) return true;
  strErrors = reader.getFormattedErrorMessages();
  return false;
}

}  // namespace

bool ParseText(const char* pBegin, const char* pEnd, Json::Value& root, std::string& strErrors) {
  return ParseWith(pBegin, pEnd, root, strErrors, nullptr);
}

bool ParseText(const char* pBegin, const char* pEnd, Json::Value& root, std::string& strErrors, NameTable& names) {
  return ParseWith(pBegin, pEnd, root, strErrors, &names);
}

// The type test comes first because the library's lookup by name raises an error on arrays and
// plain values.
const Json::Value& Member(const Json::Value& v, const char* pszKey) {
  if (!v.isObject()) return Json::Value::nullSingleton();
  return v[pszKey];
}

std::vector<const Json::Value*> IndexedMembers(const Json::Value& v, const char* pszPrefix, uint32_t uCount) {
  // Entries start at the shared null value, so callers can dereference each one.
  std::vector<const Json::Value*> members(uCount, &Json::Value::nullSingleton());
  if (!v.isObject() || uCount == 0) return members;
  const size_t uPrefix = std::strlen(pszPrefix);
  for (auto it = v.begin(); it != v.end(); ++it) {
    const char* pEnd = nullptr;
    const char* p = it.memberName(&pEnd);
    // "<prefix>[", digits without a leading zero (but "0"), "]", nothing more.
    if (p == nullptr || static_cast<size_t>(pEnd - p) < uPrefix + 3 || std::memcmp(p, pszPrefix, uPrefix) != 0 ||
        p[uPrefix] != '[' || pEnd[-1] != ']')
      continue;
    const char* pDigits = p + uPrefix + 1;
    const char* pDigitsEnd = pEnd - 1;
    // Nine digits at most keep uIndex within 32 bits. "0" passes, "01" does not.
    if (pDigitsEnd - pDigits > 9 || (*pDigits == '0' && pDigitsEnd - pDigits > 1)) continue;
    uint32_t uIndex = 0;
    bool bDigits = true;
    for (const char* q = pDigits; q != pDigitsEnd && bDigits; ++q) {
      bDigits = *q >= '0' && *q <= '9';
      uIndex = uIndex * 10 + static_cast<uint32_t>(*q - '0');
    }
    // For prefix "a", the name "a[12]" gives 12, which is kept only if uCount is at least 13.
    if (bDigits && uIndex < uCount) members[uIndex] = &*it;
  }
  return members;
}

// Tries unsigned first: 5.0 reads as 5, -1 as 4294967295, and 5000000000 fits neither type and
// gives the default.
uint32_t AsU32(const Json::Value& v, uint32_t uDefault) {
  if (v.isUInt()) return v.asUInt();
  if (v.isInt()) return static_cast<uint32_t>(v.asInt());
  return uDefault;
}

int32_t AsI32(const Json::Value& v, int32_t iDefault) {
  if (v.isInt()) return v.asInt();
  if (v.isUInt()) return static_cast<int32_t>(v.asUInt());
  return iDefault;
}

// Integers pass isDouble too. The negated range test also turns away NaN.
float AsFloat(const Json::Value& v, float fDefault) {
  if (!v.isDouble()) return fDefault;
  const double d = v.asDouble();
  // Beyond the float range the conversion is undefined: such a value is
  // malformed here.
  if (!(d >= -static_cast<double>(FLT_MAX) && d <= static_cast<double>(FLT_MAX))) return fDefault;
  return static_cast<float>(d);
}

// Numbers count as well, non-zero being true; the string "true" gives the default.
bool AsBool(const Json::Value& v, bool bDefault) {
  if (v.isBool()) return v.asBool();
  if (v.isDouble()) return v.asDouble() != 0.0;
  return bDefault;
}

std::string AsString(const Json::Value& v, const char* pszDefault) {
  return v.isString() ? v.asString() : std::string(pszDefault);
}

}  // namespace ES_Json
