/*
 * Turns a JSON tree into a string of bytes and back, deflated on the way out and inflated on the
 * way in. Writer walks the tree depth first and appends a tag byte and then the payload of each
 * value; Reader takes the bytes in the same order and builds each value in the slot its caller
 * hands it. The two must agree on tags, word sizes and order, since the bytes carry no other
 * description of their layout. Reader checks what is left before each read, so a short input ends
 * in false.
 */
#include "editor/WE_PackedTree.h"

#include <json/value.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// One byte before every value.
enum Tag : uint8_t {
  // These numbers are part of the packed form: a changed one makes bytes packed before the change
  // read as another type.
  kNull = 0,
  kInt = 1,
  kUInt = 2,
  kReal = 3,
  kString = 4,
  kFalse = 5,
  kTrue = 6,
  kArray = 7,
  kObject = 8,
};

// Deeper than any world the editor writes; a bound for the reader.
constexpr int kMaxDepth = 512;

// Quick over slow: the steps are packed while the user edits.
constexpr int kDeflateLevel = 1;

// The array [1, true], with its 1 held as a signed integer, becomes 07, then 02 00 00 00 for the
// count, 01 and eight bytes for the 1, and 06: 15 bytes before deflating.
class Writer {
 public:
  explicit Writer(std::string& out) : m_Out(out) {}

  void Value(const Json::Value& value) {
    switch (value.type()) {
      case Json::nullValue:
        Byte(kNull);
        break;
      case Json::intValue:
        Byte(kInt);
        // The cast keeps the bits, so -1 goes out as eight FF bytes and the reader's cast back
        // gives -1 again.
        Word64(static_cast<uint64_t>(value.asLargestInt()));
        break;
      case Json::uintValue:
        Byte(kUInt);
        Word64(value.asLargestUInt());
        break;
      case Json::realValue: {
        Byte(kReal);
        const double dValue = value.asDouble();
        uint64_t uBits = 0;
        std::memcpy(&uBits, &dValue, sizeof(uBits));
        Word64(uBits);
        break;
      }
      case Json::stringValue: {
        Byte(kString);
        const char* pBegin = nullptr;
        const char* pEnd = nullptr;
        // The begin and end pair keeps text with zeros inside it whole. Both pointers stay null
        // when there is no text to give, which Text writes as length 0.
        value.getString(&pBegin, &pEnd);
        Text(pBegin, pEnd);
        break;
      }
      case Json::booleanValue:
        Byte(value.asBool() ? kTrue : kFalse);
        break;
      case Json::arrayValue:
        Byte(kArray);
        Word32(value.size());
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) Value(value[i]);
        break;
      case Json::objectValue:
        Byte(kObject);
        Word32(value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
          const char* pEnd = nullptr;
          const char* pBegin = it.memberName(&pEnd);
          Text(pBegin, pEnd);
          Value(*it);
        }
        break;
    }
  }

 private:
  void Byte(uint8_t u) { m_Out.push_back(static_cast<char>(u)); }
  template <typename T>
  void Word(T u) {
    // Shifting puts the lowest byte first whatever the machine's own order: 258 as a 32-bit word
    // is 02 01 00 00.
    for (size_t i = 0; i < sizeof(T); ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Word32(uint32_t u) { Word(u); }
  void Word64(uint64_t u) { Word(u); }
  void Text(const char* pBegin, const char* pEnd) {
    const size_t uLength = pBegin ? static_cast<size_t>(pEnd - pBegin) : 0;
    Word32(static_cast<uint32_t>(uLength));
    m_Out.append(pBegin ? pBegin : "", uLength);
  }

  std::string& m_Out;
};

class Reader {
 public:
  Reader(const char* pData, size_t uSize) : m_pData(pData), m_uLeft(uSize) {}

  bool Value(Json::Value& value, int iDepth) {
    // The root has depth 0, so a value at depth 512 is still read and one at 513 is refused, which
    // bounds the recursion on the stack.
    if (iDepth > kMaxDepth) return false;
    uint8_t uTag = 0;
    if (!Byte(uTag)) return false;
    switch (uTag) {
      case kNull:
        value = Json::Value();
        return true;
      case kInt: {
        uint64_t u = 0;
        if (!Word64(u)) return false;
        value = Json::Value(static_cast<Json::LargestInt>(u));
        return true;
      }
      case kUInt: {
        uint64_t u = 0;
        if (!Word64(u)) return false;
        value = Json::Value(static_cast<Json::LargestUInt>(u));
        return true;
      }
      case kReal: {
        uint64_t uBits = 0;
        if (!Word64(uBits)) return false;
        double dValue = 0.0;
        std::memcpy(&dValue, &uBits, sizeof(dValue));
        value = Json::Value(dValue);
        return true;
      }
      case kString: {
        const char* pText = nullptr;
        uint32_t uLength = 0;
        if (!Text(pText, uLength)) return false;
        value = Json::Value(pText, pText + uLength);
        return true;
      }
      case kFalse:
      case kTrue:
        value = Json::Value(uTag == kTrue);
        return true;
      case kArray: {
        uint32_t uCount = 0;
        // Every element takes at least its tag's byte.
        if (!Word32(uCount) || uCount > m_uLeft) return false;
        value = Json::Value(Json::arrayValue);
        // The count was held against the bytes left first, so a damaged one cannot ask for more
        // elements than there are bytes.
        if (uCount > 0) value.resize(uCount);
        for (uint32_t i = 0; i < uCount; ++i)
          if (!Value(value[i], iDepth + 1)) return false;
        return true;
      }
      case kObject: {
        uint32_t uCount = 0;
        if (!Word32(uCount) || uCount > m_uLeft) return false;
        value = Json::Value(Json::objectValue);
        for (uint32_t i = 0; i < uCount; ++i) {
          const char* pKey = nullptr;
          uint32_t uLength = 0;
          if (!Text(pKey, uLength)) return false;
          // The key is built with its length, so zeros inside it survive. A repeated key is read
          // into the same member, and the later value stays.
          if (!Value(value[std::string(pKey, uLength)], iDepth + 1)) return false;
        }
        return true;
      }
      default:
        return false;
    }
  }

  bool AtEnd() const { return m_uLeft == 0; }

 private:
  bool Byte(uint8_t& u) {
    if (m_uLeft < 1) return false;
    u = static_cast<uint8_t>(*m_pData);
    ++m_pData;
    --m_uLeft;
    return true;
  }
  // A little-endian word of T's size.
  template <typename T>
  bool Word(T& u) {
    if (m_uLeft < sizeof(T)) return false;
    u = 0;
    // Plain char may be signed: without the inner cast a byte such as 0x80 would widen with its
    // sign and set the bits above it.
    for (size_t i = 0; i < sizeof(T); ++i) u |= static_cast<T>(static_cast<uint8_t>(m_pData[i])) << (8 * i);
    m_pData += sizeof(T);
    m_uLeft -= sizeof(T);
    return true;
  }
  bool Word32(uint32_t& u) { return Word(u); }
  bool Word64(uint64_t& u) { return Word(u); }
  bool Text(const char*& pText, uint32_t& uLength) {
    if (!Word32(uLength) || uLength > m_uLeft) return false;
    // Points into the reader's buffer without a copy and without a closing zero, so it is good
    // only together with uLength and while that buffer lives.
    pText = m_pData;
    m_pData += uLength;
    m_uLeft -= uLength;
    return true;
  }

  const char* m_pData;
  size_t m_uLeft;
};

}  // namespace

QByteArray WE_PackedTree::Pack(const Json::Value& tree) {
  std::string raw;
  Writer(raw).Value(tree);
  return qCompress(reinterpret_cast<const uchar*>(raw.data()), static_cast<int>(raw.size()), kDeflateLevel);
}

bool WE_PackedTree::Unpack(const QByteArray& packed, Json::Value& tree) {
  const QByteArray raw = qUncompress(packed);
  Reader reader(raw.constData(), static_cast<size_t>(raw.size()));
  // A failed inflate leaves raw empty. Bytes left over after the root value also count as failure,
  // and a half-built tree is dropped.
  if (raw.isEmpty() || !reader.Value(tree, 0) || !reader.AtEnd()) {
    tree = Json::Value();
    return false;
  }
  return true;
}
