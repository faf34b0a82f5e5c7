/*
 * Encodes and decodes the store's binary messages, cuts a byte stream into frames, and finds and
 * probes the service's Unix socket. StoreWireWriter collects little-endian fields and Frame puts a
 * 4-byte length before them; StoreFrameBuffer::Next takes that length off again and yields the
 * body for StoreWireReader. A failed read latches, and later ones give zeros or empty text, so a
 * caller can read a whole message and check once. The Lobby writer and reader must keep the same
 * field order.
 */
#include "sys/store/SysStoreWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sys/base/SysByteOrder.h"

namespace sys {

bool StoreFilterMatches(const StoreLobbyFilter& filter, const std::string* pValue) {
  // A lobby without the key matches no filter, not even "not equal".
  if (pValue == nullptr) return false;
  if (filter.iComparison == kStoreCompare_Text) return *pValue == filter.strText;
  errno = 0;
  // Base 0 takes the prefix into account: "0x10" is 16 and "010" is 8. Text that does not start
  // with a number counts as 0.
  const long long iLobby = std::strtoll(pValue->c_str(), nullptr, 0);
  const long long iWanted = filter.iValue;
  switch (filter.iComparison) {
    case -2: return iLobby <= iWanted;
    case -1: return iLobby < iWanted;
    case 0: return iLobby == iWanted;
    case 1: return iLobby > iWanted;
    case 2: return iLobby >= iWanted;
    case 3: return iLobby != iWanted;
    default: return false;
  }
}

StoreWireWriter& StoreWireWriter::U8(uint8_t v) {
  m_Bytes.push_back(v);
  return *this;
}

StoreWireWriter& StoreWireWriter::U16(uint16_t v) {
  uint8_t b[2];
  StoreLE16(b, v);
  m_Bytes.insert(m_Bytes.end(), b, b + 2);
  return *this;
}

StoreWireWriter& StoreWireWriter::Bytes(const uint8_t* pBytes, size_t uSize) {
  m_Bytes.insert(m_Bytes.end(), pBytes, pBytes + uSize);
  return *this;
}

StoreWireWriter& StoreWireWriter::U32(uint32_t v) {
  uint8_t b[4];
  StoreLE32(b, v);
  m_Bytes.insert(m_Bytes.end(), b, b + 4);
  return *this;
}

StoreWireWriter& StoreWireWriter::U64(uint64_t v) {
  // The low half goes first, which gives the eight bytes LoadLE64 expects: 0x0000000100000002 is
  // sent as 02 00 00 00 01 00 00 00.
  U32(static_cast<uint32_t>(v));
  return U32(static_cast<uint32_t>(v >> 32));
}

StoreWireWriter& StoreWireWriter::Text(std::string_view text) {
  // The length field has 16 bits, so longer text is cut to 65,535 bytes to keep length and content
  // in step. "ab" is sent as 02 00 61 62.
  if (text.size() > 0xFFFF) text = text.substr(0, 0xFFFF);
  uint8_t b[2];
  StoreLE16(b, static_cast<uint16_t>(text.size()));
  m_Bytes.insert(m_Bytes.end(), b, b + 2);
  m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
  return *this;
}

StoreWireWriter& StoreWireWriter::Lobby(const StoreLobbyRecord& lobby) {
  U64(lobby.uLobby).U64(lobby.uOwner).I32(lobby.iType).I32(lobby.iMaxMembers).U8(lobby.bJoinable ? 1 : 0);
  U32(static_cast<uint32_t>(lobby.members.size()));
  for (const uint64_t uMember : lobby.members) U64(uMember);
  U32(static_cast<uint32_t>(lobby.data.size()));
  for (const auto& [key, value] : lobby.data) Text(key).Text(value);
  return *this;
}

std::vector<uint8_t> StoreWireWriter::Frame() const {
  // An empty vector is the refusal of a body that is too long. Otherwise the length counts the
  // body alone: 10 bytes make a frame of 14.
  if (m_Bytes.size() > kStoreFrameMax) return {};
  std::vector<uint8_t> frame(4 + m_Bytes.size());
  StoreLE32(frame.data(), static_cast<uint32_t>(m_Bytes.size()));
  std::copy(m_Bytes.begin(), m_Bytes.end(), frame.begin() + 4);
  return frame;
}

bool StoreWireReader::Take(size_t uCount) {
  // Takes nothing itself: callers move m_uPos after a true answer, so it never passes m_uSize and
  // the subtraction cannot wrap. Comparing what is left also avoids overflow in m_uPos + uCount.
  if (!m_bOk || m_uSize - m_uPos < uCount) {
    m_bOk = false;
    return false;
  }
  return true;
}

uint8_t StoreWireReader::U8() {
  if (!Take(1)) return 0;
  return m_pBytes[m_uPos++];
}

uint16_t StoreWireReader::U16() {
  if (!Take(2)) return 0;
  const uint16_t v = LoadLE16(m_pBytes + m_uPos);
  m_uPos += 2;
  return v;
}

void StoreWireReader::Bytes(uint8_t* pOut, size_t uSize) {
  if (!Take(uSize)) {
    // Zeroed so that a caller who checks later does not work on stale bytes.
    std::memset(pOut, 0, uSize);
    return;
  }
  std::memcpy(pOut, m_pBytes + m_uPos, uSize);
  m_uPos += uSize;
}

uint32_t StoreWireReader::U32() {
  if (!Take(4)) return 0;
  const uint32_t v = LoadLE32(m_pBytes + m_uPos);
  m_uPos += 4;
  return v;
}

uint64_t StoreWireReader::U64() {
  if (!Take(8)) return 0;
  const uint64_t v = LoadLE64(m_pBytes + m_uPos);
  m_uPos += 8;
  return v;
}

std::string StoreWireReader::Text(uint32_t uMax) {
  if (!Take(2)) return std::string();
  const uint16_t uLength = LoadLE16(m_pBytes + m_uPos);
  m_uPos += 2;
  // A length above uMax fails even when the bytes are there, for example 65 for a 64-byte key.
  // Take is not reached then, so the failure is set here.
  if (uLength > uMax || !Take(uLength)) {
    m_bOk = false;
    return std::string();
  }
  std::string text(reinterpret_cast<const char*>(m_pBytes + m_uPos), uLength);
  m_uPos += uLength;
  return text;
}

bool StoreWireReader::Lobby(StoreLobbyRecord& lobby) {
  // Clears what a reused record held. On false the record may be partly filled.
  lobby = StoreLobbyRecord();
  lobby.uLobby = U64();
  lobby.uOwner = U64();
  lobby.iType = I32();
  lobby.iMaxMembers = I32();
  lobby.bJoinable = U8() != 0;
  const uint32_t uMembers = U32();
  if (uMembers > kStoreMembersMax) Fail();
  // Ok() is tested at each step, so a count larger than the message ends the loop at the first
  // missing member.
  for (uint32_t i = 0; Ok() && i < uMembers; ++i) lobby.members.push_back(U64());
  const uint32_t uData = U32();
  // Every pair takes at least its two lengths.
  if (uData > kStoreFrameMax / 4) Fail();
  uint32_t uBytes = 0;
  for (uint32_t i = 0; Ok() && i < uData; ++i) {
    std::string key = Text(kStoreKeyMax);
    std::string value = Text(kStoreValueMax);
    // Keys and values have their own limits, and this sum bounds them together. It is tested at
    // each pair, so reading ends with the first one past the limit.
    uBytes += static_cast<uint32_t>(key.size() + value.size());
    if (key.empty() || uBytes > kStoreLobbyDataMax) Fail();
    lobby.data.emplace_back(std::move(key), std::move(value));
  }
  return Ok();
}

// kNone takes nothing and means more bytes are needed: with length 10 and 12 bytes pending, 8 of
// the body are here. After kMalformed the buffer stays as it was, and without a usable length the
// next frame's start is unknown.
StoreFrameBuffer::Status StoreFrameBuffer::Next(std::vector<uint8_t>& body) {
  if (Pending() < 4) return kNone;
  const uint32_t uLength = LoadLE32(m_Bytes.data() + m_uStart);
  if (uLength == 0 || uLength > kStoreFrameMax) return kMalformed;
  if (Pending() - 4 < uLength) return kNone;
  body.assign(m_Bytes.begin() + static_cast<ptrdiff_t>(m_uStart + 4),
              m_Bytes.begin() + static_cast<ptrdiff_t>(m_uStart + 4 + uLength));
  m_uStart += 4 + uLength;
  // Drop what was read once it outweighs what waits.
  if (m_uStart > 4096 && m_uStart * 2 > m_Bytes.size()) {
    m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + static_cast<ptrdiff_t>(m_uStart));
    m_uStart = 0;
  }
  return kFrame;
}

bool GetStoreSocketPath(std::string& strPath) {
  const char* pszSocket = std::getenv("ZARNS_STORE_SOCKET");
  // An empty variable counts as unset. The fallback needs an absolute runtime directory; without
  // one strPath is left unchanged.
  if (pszSocket != nullptr && pszSocket[0] != '\0') {
    strPath = pszSocket;
    return true;
  }
  const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
  if (pszRuntime == nullptr || pszRuntime[0] != '/') return false;
  strPath = std::string(pszRuntime) + "/zarns/store.sock";
  return true;
}

}  // namespace sys

namespace sys {

bool MakeStoreSocketAddress(const std::string& strPath, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The terminator must fit as well: Linux has 108 bytes in sun_path, so 107 characters is the
  // longest path.
  if (strPath.empty() || strPath.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, strPath.c_str(), strPath.size() + 1);
  return true;
}

bool IsStoreServiceAnswering(const std::string& strPath) {
  sockaddr_un address;
  if (!MakeStoreSocketAddress(strPath, address)) return false;
  const int iProbe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (iProbe < 0) return false;
  // A socket file can outlive its service, so its presence proves nothing; connect succeeds when
  // something listens. The probe is closed without sending a byte.
  const bool bAnswered = connect(iProbe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(iProbe);
  return bAnswered;
}

}  // namespace sys
