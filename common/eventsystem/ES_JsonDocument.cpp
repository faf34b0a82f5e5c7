/*
 * Keeps a JSON text as flat arrays of nodes and members rather than a tree of separate values.
 * Parse copies the text and lets PlainReader fill the arrays, with strings and names pointing into
 * that copy; if it gives up, Json::Reader reads the text and Assign copies the resulting tree,
 * strings included. While the arrays grow, nodes and members refer to each other by index. Finish
 * then sets the pointers that lookups follow, so it has to come after the last addition. Typed
 * reads return the caller's default on a mismatch, and failed lookups return one shared null node.
 */
#include "common/eventsystem/ES_JsonDocument.h"

#include <json/json.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

// A reader of the plain form only, straight into the document's arrays: it
// gives up on anything else, and the library's reader then reads the whole
// text.
class ES_JsonDocument::PlainReader {
 public:
  // The range must be the document's own copy of the text, since string nodes and member names
  // keep pointers into it.
  PlainReader(ES_JsonDocument& rDocument, const char* pBegin, const char* pEnd)
      : m_rDocument(rDocument), m_p(pBegin), m_pEnd(pEnd) {}

  // The document must be empty here: the root then becomes node 0, where GetRoot looks for it.
  bool ReadRoot() {
    if (!ReadValue(NewNode(), 0)) return false;
    SkipSpaces();
    return m_p == m_pEnd;
  }

 private:
  // Well inside the library's own nesting limit.
  static constexpr int kMaxDepth = 256;

  // Returns an index and not a reference, because adding a node can move all the others.
  size_t NewNode() {
    m_rDocument.m_Nodes.emplace_back();
    return m_rDocument.m_Nodes.size() - 1;
  }
  Node& At(size_t uNode) { return m_rDocument.m_Nodes[uNode]; }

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

  bool Match(const char* pszWord, size_t uLength) {
    // The length test keeps memcmp from reading past the end of the text.
    if (static_cast<size_t>(m_pEnd - m_p) < uLength) return false;
    if (std::memcmp(m_p, pszWord, uLength) != 0) return false;
    m_p += uLength;
    return true;
  }

  // The characters of a string without escapes, after its opening quote.
  bool ReadString(const char*& pStart, uint32_t& uLength) {
    pStart = m_p;
    while (m_p != m_pEnd && *m_p != '"') {
      if (*m_p == '\\') return false;
      ++m_p;
    }
    if (m_p == m_pEnd) return false;
    // Cannot be cut short, as Parse lets only texts of at most UINT32_MAX bytes through to this
    // reader.
    uLength = static_cast<uint32_t>(m_p - pStart);
    ++m_p;
    return true;
  }

  // Whole numbers that fit a signed 64-bit value with room to spare, read
  // as the library reads them (leading zeros allowed).
  bool ReadNumber(Node& out) {
    const bool bNegative = *m_p == '-';
    if (bNegative) ++m_p;
    const char* pDigits = m_p;
    int64_t iValue = 0;
    while (m_p != m_pEnd && *m_p >= '0' && *m_p <= '9') {
      // The 19th digit gives up, so iValue stays below 10^18 and can be multiplied and negated
      // without overflow.
      if (m_p - pDigits == 18) return false;
      iValue = iValue * 10 + (*m_p++ - '0');
    }
    if (m_p == pDigits) return false;
    if (m_p != m_pEnd && (*m_p == '.' || *m_p == 'e' || *m_p == 'E')) return false;
    // The library keeps positive numbers above the 32-bit signed range as
    // unsigned.
    if (bNegative) {
      // The type set here decides which field of m_Value later reads use: 2147483647 is stored as
      // Int, 2147483648 as UInt.
      out.m_eType = Type::Int;
      out.m_Value.iValue = -iValue;
    } else if (iValue > INT32_MAX) {
      out.m_eType = Type::UInt;
      out.m_Value.uValue = static_cast<uint64_t>(iValue);
    } else {
      out.m_eType = Type::Int;
      out.m_Value.iValue = iValue;
    }
    return true;
  }

  bool ReadValue(size_t uNode, int iDepth) {
    SkipSpaces();
    if (m_p == m_pEnd) return false;
    // Valid only until the next NewNode. The container cases therefore pass on the index, and the
    // cases that use the reference add no nodes.
    Node& out = At(uNode);
    switch (*m_p) {
      case '{':
        ++m_p;
        return ReadContainer(uNode, iDepth + 1, true);
      case '[':
        ++m_p;
        return ReadContainer(uNode, iDepth + 1, false);
      case '"':
        ++m_p;
        // The type is set before the text is known to be good; that does no harm, because Parse
        // clears the whole document when the reader gives up.
        out.m_eType = Type::String;
        return ReadString(out.m_Value.pString, out.m_uCount);
      case 't':
        out.m_eType = Type::Bool;
        out.m_Value.bValue = true;
        return Match("true", 4);
      case 'f':
        out.m_eType = Type::Bool;
        out.m_Value.bValue = false;
        return Match("false", 5);
      case 'n':
        // A new node is already null, so only the word has to be checked.
        return Match("null", 4);
      default:
        if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) return ReadNumber(out);
        return false;
    }
  }

  // An object's members or an array's elements, after the opening bracket.
  // They gather on the stack while nested containers are read, then move
  // to the document side by side.
  bool ReadContainer(size_t uNode, int iDepth, bool bObject) {
    // The outermost container has depth 1, so the 257th nested one gives up and the recursion
    // stays bounded.
    if (iDepth > kMaxDepth) return false;
    At(uNode).m_eType = bObject ? Type::Object : Type::Array;
    // Entries below the mark belong to containers still open around this one and must be left
    // alone.
    const size_t uMark = m_Stack.size();
    if (!SkipPast(bObject ? '}' : ']')) {
      for (;;) {
        // Array elements keep this empty name; for objects ReadString replaces it.
        Member member{"", 0, {nullptr}};
        if (bObject) {
          if (!SkipPast('"') || !ReadString(member.pName, member.uNameLength) || !SkipPast(':')) return false;
        }
        member.uNode = NewNode();
        // Pushed before its value is read, so nested containers stack their entries above it and
        // remove them again before they return.
        m_Stack.push_back(member);
        if (!ReadValue(member.uNode, iDepth)) return false;
        if (SkipPast(bObject ? '}' : ']')) break;
        if (!SkipPast(',')) return false;
      }
    }
    // For {"a":[1,2],"b":3} the array closes first and moves its two elements to members 0 and 1.
    // The object then moves a and b to members 2 and 3, so its first member is 2 and its count 2.
    // Each container's members thus lie in one unbroken run.
    std::vector<Member>& members = m_rDocument.m_Members;
    // Looked up again, as nodes added for the children may have moved this one.
    Node& out = At(uNode);
    out.m_Value.uFirstMember = members.size();
    out.m_uCount = static_cast<uint32_t>(m_Stack.size() - uMark);
    members.insert(members.end(), m_Stack.begin() + static_cast<std::ptrdiff_t>(uMark), m_Stack.end());
    m_Stack.resize(uMark);
    return true;
  }

  ES_JsonDocument& m_rDocument;
  const char* m_p;
  const char* m_pEnd;
  std::vector<Member> m_Stack;
};

namespace {

const ES_JsonDocument::Node g_NullNode;

}  // namespace

ES_JsonDocument::ES_JsonDocument() = default;
ES_JsonDocument::~ES_JsonDocument() = default;

const ES_JsonDocument::Node& ES_JsonDocument::Null() { return g_NullNode; }

// An empty document, whether never filled, cleared or left by a failed Parse, has a null root.
const ES_JsonDocument::Node& ES_JsonDocument::GetRoot() const {
  return m_Nodes.empty() ? g_NullNode : m_Nodes[0];
}

// Ends the life of the nodes, names and string views handed out earlier.
void ES_JsonDocument::Clear() {
  m_pText.reset();
  m_Nodes.clear();
  m_Members.clear();
  m_Copies.clear();
}

// Turns indexes into addresses. A node or member added afterwards could move the arrays and leave
// these pointers dangling, so both Parse and Assign call this last.
void ES_JsonDocument::Finish() {
  for (Node& node : m_Nodes)
    if (node.IsContainer()) node.m_Value.pMembers = m_Members.data() + node.m_Value.uFirstMember;
  for (Member& member : m_Members) member.pNode = m_Nodes.data() + member.uNode;
}

// The text must not lie inside this document, since Clear releases the old contents before the new
// text is copied. On failure the document stays empty and strErrors is set; on success strErrors
// is left as it was.
bool ES_JsonDocument::Parse(const char* pBegin, const char* pEnd, std::string& strErrors) {
  Clear();
  const size_t uSize = static_cast<size_t>(pEnd - pBegin);
  // Lengths are kept in 32 bits: longer text goes to the library.
  if (uSize <= UINT32_MAX) {
    // The extra byte is zeroed by make_unique, so the copy ends in a NUL and even an empty text
    // has a buffer.
    m_pText = std::make_unique<char[]>(uSize + 1);
    if (uSize != 0) std::memcpy(m_pText.get(), pBegin, uSize);
    if (PlainReader(*this, m_pText.get(), m_pText.get() + uSize).ReadRoot()) {
      Finish();
      return true;
    }
    // Removes the half-filled arrays and the copy; the library reads the caller's text instead.
    Clear();
  }
  Json::Value root;
  Json::Reader reader;
  if (!reader.parse(pBegin, pEnd, root, false)) {
    strErrors = reader.getFormattedErrorMessages();
    return false;
  }
  // root ends with this call, so Assign has to copy its strings.
  Assign(root);
  return true;
}

void ES_JsonDocument::Assign(const Json::Value& value) {
  Clear();
  AddNode(value);
  Finish();
}

// Takes the node's own index before adding its children, so the root is node 0. The node is looked
// up by index each time, because the recursion below can move the array.
size_t ES_JsonDocument::AddNode(const Json::Value& value) {
  const size_t uNode = m_Nodes.size();
  m_Nodes.emplace_back();
  // The returned pointer is kept in nodes and members, so the strings in m_Copies must stay where
  // they are as more are added.
  const auto copy = [this](const char* pBegin, const char* pEnd) {
    return m_Copies.emplace_back(pBegin, static_cast<size_t>(pEnd - pBegin)).c_str();
  };
  switch (value.type()) {
    case Json::nullValue:
      break;
    case Json::intValue:
      m_Nodes[uNode].m_eType = Type::Int;
      m_Nodes[uNode].m_Value.iValue = value.asInt64();
      break;
    case Json::uintValue:
      m_Nodes[uNode].m_eType = Type::UInt;
      m_Nodes[uNode].m_Value.uValue = value.asUInt64();
      break;
    case Json::realValue:
      m_Nodes[uNode].m_eType = Type::Real;
      m_Nodes[uNode].m_Value.dValue = value.asDouble();
      break;
    case Json::booleanValue:
      m_Nodes[uNode].m_eType = Type::Bool;
      m_Nodes[uNode].m_Value.bValue = value.asBool();
      break;
    case Json::stringValue: {
      const char* pBegin = nullptr;
      const char* pEnd = nullptr;
      value.getString(&pBegin, &pEnd);
      m_Nodes[uNode].m_eType = Type::String;
      m_Nodes[uNode].m_Value.pString = copy(pBegin, pEnd);
      // The length is stored beside the pointer, so NUL bytes within a string are kept.
      m_Nodes[uNode].m_uCount = static_cast<uint32_t>(pEnd - pBegin);
      break;
    }
    case Json::arrayValue:
    case Json::objectValue: {
      // The children first (they add members of their own), then theirs.
      const bool bObject = value.type() == Json::objectValue;
      // Gathered apart from m_Members, since the recursive calls append their own entries there
      // and would otherwise split this run.
      std::vector<Member> children;
      children.reserve(value.size());
      for (auto it = value.begin(); it != value.end(); ++it) {
        Member member{"", 0, {nullptr}};
        if (bObject) {
          const char* pEnd = nullptr;
          const char* pName = it.memberName(&pEnd);
          member.pName = copy(pName, pEnd);
          member.uNameLength = static_cast<uint32_t>(pEnd - pName);
        }
        member.uNode = AddNode(*it);
        children.push_back(member);
      }
      // A reference is fine from here on, as no more nodes are added in this call.
      Node& node = m_Nodes[uNode];
      node.m_eType = bObject ? Type::Object : Type::Array;
      node.m_Value.uFirstMember = m_Members.size();
      node.m_uCount = static_cast<uint32_t>(children.size());
      m_Members.insert(m_Members.end(), children.begin(), children.end());
      break;
    }
  }
  return uNode;
}

// The reverse of AddNode. It walks members through the pointers Finish sets, so it needs a
// finished document. The strings are copied, and out does not depend on the document afterwards.
void ES_JsonDocument::ToValue(const Node& node, Json::Value& out) {
  switch (node.m_eType) {
    case Type::Null:
      out = Json::Value();
      break;
    case Type::Int:
      out = Json::Value(static_cast<Json::Int64>(node.m_Value.iValue));
      break;
    case Type::UInt:
      out = Json::Value(static_cast<Json::UInt64>(node.m_Value.uValue));
      break;
    case Type::Real:
      out = Json::Value(node.m_Value.dValue);
      break;
    case Type::Bool:
      out = Json::Value(node.m_Value.bValue);
      break;
    case Type::String:
      out = Json::Value(node.m_Value.pString, node.m_Value.pString + node.m_uCount);
      break;
    case Type::Array:
      out = Json::Value(Json::arrayValue);
      // append returns the element it has just added, which is then filled in place.
      for (const Member& member : node) ToValue(member.GetValue(), out.append(Json::Value()));
      break;
    case Type::Object:
      // The document keeps both members of a repeated name; demand returns the same value for
      // both, so the later one overwrites the earlier.
      out = Json::Value(Json::objectValue);
      for (const Member& member : node)
        ToValue(member.GetValue(), *out.demand(member.pName, member.pName + member.uNameLength));
      break;
  }
}

// Both ends are null for anything but a container, so a range loop over a number or string runs
// zero times.
const ES_JsonDocument::Member* ES_JsonDocument::Node::begin() const {
  return IsContainer() ? m_Value.pMembers : nullptr;
}

const ES_JsonDocument::Member* ES_JsonDocument::Node::end() const {
  return IsContainer() ? m_Value.pMembers + m_uCount : nullptr;
}

// Searches from the end, so {"a":1,"a":2} gives 2 for "a". The cost grows with the number of
// members; GetIndexedMembers avoids repeating this search for numbered names.
const ES_JsonDocument::Node& ES_JsonDocument::Node::GetMember(std::string_view name) const {
  if (m_eType != Type::Object) return g_NullNode;
  for (const Member* p = end(); p != begin();) {
    --p;
    if (p->GetName() == name) return p->GetValue();
  }
  return g_NullNode;
}

std::vector<const ES_JsonDocument::Node*> ES_JsonDocument::Node::GetIndexedMembers(const char* pszPrefix,
                                                                                   uint32_t uCount) const {
  // Names that are not found keep the null node, so no entry is a null pointer.
  std::vector<const Node*> members(uCount, &g_NullNode);
  if (m_eType != Type::Object || uCount == 0) return members;
  const size_t uPrefix = std::strlen(pszPrefix);
  for (const Member& member : *this) {
    const char* p = member.pName;
    const char* pEnd = p + member.uNameLength;
    // "<prefix>[", digits without a leading zero (but "0"), "]", nothing more.
    if (static_cast<size_t>(pEnd - p) < uPrefix + 3 || std::memcmp(p, pszPrefix, uPrefix) != 0 ||
        p[uPrefix] != '[' || pEnd[-1] != ']')
      continue;
    const char* pDigits = p + uPrefix + 1;
    const char* pDigitsEnd = pEnd - 1;
    // Up to nine digits cannot overflow uIndex, and refusing "01" leaves one spelling for each
    // index.
    if (pDigitsEnd - pDigits > 9 || (*pDigits == '0' && pDigitsEnd - pDigits > 1)) continue;
    uint32_t uIndex = 0;
    bool bDigits = true;
    for (const char* q = pDigits; q != pDigitsEnd && bDigits; ++q) {
      // On a non-digit, uIndex takes a meaningless value, but bDigits is then false and the name
      // is ignored.
      bDigits = *q >= '0' && *q <= '9';
      uIndex = uIndex * 10 + static_cast<uint32_t>(*q - '0');
    }
    // The later of a repeated name, as GetMember finds.
    if (bDigits && uIndex < uCount) members[uIndex] = &member.GetValue();
  }
  return members;
}

// Both bounds are included. With 0 to 10, the value 3.0 passes and 3.5 fails on its fraction; NaN
// fails the comparisons.
bool ES_JsonDocument::Node::IsIntegralIn(double dLow, double dHigh) const {
  double dWhole = 0.0;
  return m_Value.dValue >= dLow && m_Value.dValue <= dHigh && std::modf(m_Value.dValue, &dWhole) == 0.0;
}

uint32_t ES_JsonDocument::Node::AsU32(uint32_t uDefault) const {
  switch (m_eType) {
    case Type::Int:
      if (m_Value.iValue >= 0 && m_Value.iValue <= static_cast<int64_t>(UINT32_MAX))
        return static_cast<uint32_t>(m_Value.iValue);
      // Only negative values can still pass here: -1 becomes 4294967295, while -2147483649 gives
      // the default.
      if (m_Value.iValue >= INT32_MIN && m_Value.iValue <= INT32_MAX)
        return static_cast<uint32_t>(static_cast<int32_t>(m_Value.iValue));
      return uDefault;
    case Type::UInt:
      return m_Value.uValue <= UINT32_MAX ? static_cast<uint32_t>(m_Value.uValue) : uDefault;
    case Type::Real:
      if (IsIntegralIn(0.0, UINT32_MAX)) return static_cast<uint32_t>(m_Value.dValue);
      // Negative whole reals go through int32_t, because converting a negative double straight to
      // an unsigned type is undefined.
      if (IsIntegralIn(INT32_MIN, INT32_MAX))
        return static_cast<uint32_t>(static_cast<int32_t>(m_Value.dValue));
      return uDefault;
    default:
      return uDefault;
  }
}

int32_t ES_JsonDocument::Node::AsI32(int32_t iDefault) const {
  switch (m_eType) {
    case Type::Int:
      if (m_Value.iValue >= INT32_MIN && m_Value.iValue <= INT32_MAX)
        return static_cast<int32_t>(m_Value.iValue);
      // Reached by values above INT32_MAX, which keep their 32 bits: 3000000000 becomes
      // -1294967296.
      if (m_Value.iValue >= 0 && m_Value.iValue <= static_cast<int64_t>(UINT32_MAX))
        return static_cast<int32_t>(static_cast<uint32_t>(m_Value.iValue));
      return iDefault;
    case Type::UInt:
      return m_Value.uValue <= UINT32_MAX ? static_cast<int32_t>(static_cast<uint32_t>(m_Value.uValue))
                                          : iDefault;
    case Type::Real:
      if (IsIntegralIn(INT32_MIN, INT32_MAX)) return static_cast<int32_t>(m_Value.dValue);
      // Goes through uint32_t, as a double above INT32_MAX cannot be converted straight to
      // int32_t.
      if (IsIntegralIn(0.0, UINT32_MAX)) return static_cast<int32_t>(static_cast<uint32_t>(m_Value.dValue));
      return iDefault;
    default:
      return iDefault;
  }
}

// Whole numbers are accepted too, but a float holds 24 significant bits, so 16777217 reads as
// 16777216. Booleans and strings give the default.
float ES_JsonDocument::Node::AsFloat(float fDefault) const {
  double d = 0.0;
  switch (m_eType) {
    case Type::Int:
      d = static_cast<double>(m_Value.iValue);
      break;
    case Type::UInt:
      d = static_cast<double>(m_Value.uValue);
      break;
    case Type::Real:
      d = m_Value.dValue;
      break;
    default:
      return fDefault;
  }
  // Beyond the float range the conversion is undefined: such a value is
  // malformed here.
  if (!(d >= -static_cast<double>(FLT_MAX) && d <= static_cast<double>(FLT_MAX))) return fDefault;
  return static_cast<float>(d);
}

// Any non-zero number is true; null, strings and containers give the default.
bool ES_JsonDocument::Node::AsBool(bool bDefault) const {
  switch (m_eType) {
    case Type::Bool:
      return m_Value.bValue;
    case Type::Int:
      return m_Value.iValue != 0;
    case Type::UInt:
      return m_Value.uValue != 0;
    case Type::Real:
      return m_Value.dValue != 0.0;
    default:
      return bDefault;
  }
}

// pszDefault must not be null, as a std::string is built from it.
std::string ES_JsonDocument::Node::AsString(const char* pszDefault) const {
  return m_eType == Type::String ? std::string(m_Value.pString, m_uCount) : std::string(pszDefault);
}

// Points into the document's own storage, so it is good only until the next Clear, Parse or
// Assign. A value that is not a string gives an empty view, just as "" does.
std::string_view ES_JsonDocument::Node::AsStringView() const {
  return m_eType == Type::String ? std::string_view(m_Value.pString, m_uCount) : std::string_view();
}
