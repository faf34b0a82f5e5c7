// Event-system text read into a flat, read-only tree of our own: nodes in
// one array, the members of each object and the elements of each array
// side by side in another, names and plain strings pointing into the
// document's copy of the text. Reading a baked block this way allocates a
// handful of arrays instead of a node, a name and a string apiece, and
// freeing it is as cheap.
//
// The tree answers what the JSON library's value of the same text answers:
// the same verdict on the text, the same types and numbers, the later of
// repeated names. The readers of its members never throw: the files come
// from outside, and a member of the wrong JSON type (a string where a count
// belongs, an array where an object belongs) reads as the default.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Json {
class Value;
}

class ES_JsonDocument {
 public:
  // The library's value types, by the same names.
  enum class Type : uint8_t { Null, Int, UInt, Real, String, Bool, Array, Object };

  struct Member;

  class Node {
   public:
    Type GetType() const { return m_eType; }
    bool IsNull() const { return m_eType == Type::Null; }
    // The members of an object or the elements of an array (names empty)
    // in the order of the text, repeated names included; none for others.
    const Member* begin() const;
    const Member* end() const;
    uint32_t GetCount() const { return IsContainer() ? m_uCount : 0; }

    // The member of an object, the later one of a repeated name; the null
    // node for a missing member or when this is not an object.
    const Node& GetMember(std::string_view name) const;
    // The members named "<prefix>[0]" to "<prefix>[uCount - 1]" (the index
    // in decimal as "%d" writes it), each the null node where missing or
    // when this is not an object: what GetMember finds for each name, in
    // one walk over the members instead of one search per name.
    std::vector<const Node*> GetIndexedMembers(const char* pszPrefix, uint32_t uCount) const;

    // Integral numbers (and integral reals) in range; anything else is the
    // default. A negative number read as unsigned keeps its 32 bits, and an
    // unsigned number above the signed range read as signed does too.
    uint32_t AsU32(uint32_t uDefault) const;
    int32_t AsI32(int32_t iDefault) const;
    // Any number within the float range.
    float AsFloat(float fDefault) const;
    // A literal, or any number (true unless zero).
    bool AsBool(bool bDefault) const;
    std::string AsString(const char* pszDefault) const;
    std::string_view AsStringView() const;

   private:
    friend class ES_JsonDocument;
    bool IsContainer() const { return m_eType == Type::Array || m_eType == Type::Object; }
    bool IsIntegralIn(double dLow, double dHigh) const;

    Type m_eType = Type::Null;
    // Members or elements of a container, bytes of a string.
    uint32_t m_uCount = 0;
    union {
      int64_t iValue;
      uint64_t uValue;
      double dValue;
      bool bValue;
      const char* pString;
      const Member* pMembers;
      // While the tree is built: where the members start.
      size_t uFirstMember;
    } m_Value{0};
  };

  struct Member {
    const char* pName;
    uint32_t uNameLength;
    union {
      const Node* pNode;
      // While the tree is built.
      size_t uNode;
    };
    std::string_view GetName() const { return {pName, uNameLength}; }
    const Node& GetValue() const { return *pNode; }
  };

  ES_JsonDocument();
  ~ES_JsonDocument();
  ES_JsonDocument(const ES_JsonDocument&) = delete;
  ES_JsonDocument& operator=(const ES_JsonDocument&) = delete;

  // Reads the text [pBegin, pEnd) as the JSON library's reader does with
  // comments allowed and not kept. Plain text (objects, arrays, strings
  // without escapes, whole numbers of up to 18 digits, literals) is read
  // here, straight into the tree; anything else is read by the library and
  // copied. Throws what that reader throws (nesting beyond its limit). On
  // failure the reader's messages go to strErrors and the root is null.
  bool Parse(const char* pBegin, const char* pEnd, std::string& strErrors);
  // The library value's copy.
  void Assign(const Json::Value& value);
  // The library's value of the tree (objects as the library keeps them:
  // one member per name, the later one).
  static void ToValue(const Node& node, Json::Value& out);

  const Node& GetRoot() const;
  static const Node& Null();

 private:
  class PlainReader;
  void Clear();
  void Finish();
  size_t AddNode(const Json::Value& value);

  std::unique_ptr<char[]> m_pText;
  std::vector<Node> m_Nodes;
  std::vector<Member> m_Members;
  // Names and strings of a library value, which are not in the text.
  std::deque<std::string> m_Copies;
};
