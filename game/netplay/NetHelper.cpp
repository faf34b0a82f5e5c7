/*
 * Packs values into bounded byte buffers, carries such buffers in confab pages, and runs the
 * handshake that settles which rivals are ready. The write and read functions return the advanced
 * position or null, and a null position makes the next call return null too, so a chain of them
 * can be checked once at its end. For readiness, a device sends a request, the master answers with
 * an ack to the session, and the acks change the confirmed lists, the master's own included.
 * ProcessMessages applies these pages, and Update tests the confirmed list and counts towards the
 * start.
 */
#include "game/netplay/NetHelper.h"

#include <cstring>

#include "game/app/GameApp.h"
#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XRandom.h"

namespace {

constexpr uint8_t kNetHelperTrue = 0x33;
constexpr uint8_t kNetHelperFalse = 0x55;

// Compares the distance to the end with the wanted size instead of adding the size to pPos, since
// a huge length read from a page could carry the pointer past the buffer. With 3 bytes left, a
// 4-byte value is refused.
bool NetHelperHasRoom(const uint8_t* pPos, const uint8_t* pEnd, uint64_t uBytes) {
  return pPos != nullptr && pEnd != nullptr && pPos <= pEnd && static_cast<uint64_t>(pEnd - pPos) >= uBytes;
}

template <typename T>
uint8_t* NetHelperWriteLE(uint8_t* pPos, const uint8_t* pEnd, T value) {
  if (!NetHelperHasRoom(pPos, pEnd, sizeof(T))) return nullptr;
  // Shifting the value makes the byte order independent of the machine: 0x12345678 is stored as 78
  // 56 34 12.
  for (size_t i = 0; i < sizeof(T); ++i) pPos[i] = static_cast<uint8_t>(value >> (8 * i));
  return pPos + sizeof(T);
}

template <typename T>
const uint8_t* NetHelperReadLE(const uint8_t* pPos, const uint8_t* pEnd, T& value) {
  if (!NetHelperHasRoom(pPos, pEnd, sizeof(T))) return nullptr;
  T v = 0;
  // The byte is widened to T before the shift, because shifting a plain int by 32 or more, as the
  // upper half of a 64-bit value needs, is undefined.
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(pPos[i]) << (8 * i);
  value = v;
  return pPos + sizeof(T);
}

}  // namespace

uint16_t NetHelper::UnitToUint16(float fUnit) {
  const float fScaled = fUnit * 65535.0f;
  // Converting NaN or a value outside the integer range is undefined: those
  // take the same 65535 as every other result out of range.
  if (!(fScaled > -1.0f) || fScaled >= 65535.0f) return 65535;
  // Truncates: 0.5 scales to 32767.5 and gives 32767. A tiny negative input whose scaled value
  // lies between -1 and 0 passes the test above and gives 0.
  return static_cast<uint16_t>(static_cast<int32_t>(fScaled));
}

// The ends come back exactly, 0 as 0.0 and 65535 as 1.0, but a value between them can lose a
// little to the truncation in UnitToUint16: 0.5 returns as about 0.49999.
float NetHelper::Uint16ToUnit(uint16_t uValue) { return static_cast<float>(uValue) / 65535.0f; }

uint16_t NetHelper::TruncateToUint16(float fValue) {
  // Only NaN differs from itself. It would slip through the limit test below, where both
  // comparisons are false for it, and reach an undefined conversion.
  if (fValue != fValue) return 0;
  // Below 2^63 the 64-bit truncation is exact; floats at or above it are
  // multiples of 2^40, whose low 16 bits are 0 (so are the infinities').
  constexpr float kLimit = 9223372036854775808.0f;
  if (fValue >= kLimit || fValue <= -kLimit) return 0;
  // Going through the signed type first keeps negative values defined, and the unsigned cast then
  // wraps them modulo 2^64. Large values wrap too: 70000.9 becomes 70000 and leaves 4464.
  return static_cast<uint16_t>(static_cast<uint64_t>(static_cast<int64_t>(fValue)) & 0xFFFFu);
}

uint8_t* NetHelper::WriteUint32(uint8_t* pPos, const uint8_t* pEnd, uint32_t uValue) {
  return NetHelperWriteLE(pPos, pEnd, uValue);
}

uint8_t* NetHelper::WriteUint64(uint8_t* pPos, const uint8_t* pEnd, uint64_t uValue) {
  return NetHelperWriteLE(pPos, pEnd, uValue);
}

uint8_t* NetHelper::WriteByte(uint8_t* pPos, const uint8_t* pEnd, uint8_t uValue) {
  if (!NetHelperHasRoom(pPos, pEnd, 1)) return nullptr;
  *pPos = uValue;
  return pPos + 1;
}

uint8_t* NetHelper::WriteBool(uint8_t* pPos, const uint8_t* pEnd, bool bValue) {
  return WriteByte(pPos, pEnd, bValue ? kNetHelperTrue : kNetHelperFalse);
}

uint8_t* NetHelper::WriteString(uint8_t* pPos, const uint8_t* pEnd, const char* pszText) {
  // A null text is written like an empty one, as a single 0 byte, so the reader still finds a
  // string in its place.
  const char* psz = pszText != nullptr ? pszText : "";
  const uint64_t uLength = std::strlen(psz);
  if (!NetHelperHasRoom(pPos, pEnd, uLength + 1)) return nullptr;
  std::memcpy(pPos, psz, uLength + 1);
  return pPos + uLength + 1;
}

uint8_t* NetHelper::WriteBlock(uint8_t* pPos, const uint8_t* pEnd, const void* pData, uint32_t uSize,
                               uint32_t uMax) {
  // The length written is the one after cutting, so the reader stays in step with the data: 300
  // bytes with a uMax of 256 give a length of 256 and take 260 bytes in all. Null data gives a
  // block of length 0.
  const uint32_t uCopy = (pData == nullptr) ? 0 : (uSize < uMax ? uSize : uMax);
  // Room for the length and the bytes is tested together before anything is written, so the
  // WriteUint32 below cannot fail and no length is left without its data.
  if (!NetHelperHasRoom(pPos, pEnd, 4ull + uCopy)) return nullptr;
  pPos = WriteUint32(pPos, pEnd, uCopy);
  if (uCopy != 0) std::memcpy(pPos, pData, uCopy);
  return pPos + uCopy;
}

const uint8_t* NetHelper::ReadUint32(const uint8_t* pPos, const uint8_t* pEnd, uint32_t& uValue) {
  return NetHelperReadLE(pPos, pEnd, uValue);
}

const uint8_t* NetHelper::ReadUint64(const uint8_t* pPos, const uint8_t* pEnd, uint64_t& uValue) {
  return NetHelperReadLE(pPos, pEnd, uValue);
}

const uint8_t* NetHelper::ReadByte(const uint8_t* pPos, const uint8_t* pEnd, uint8_t& uValue) {
  if (!NetHelperHasRoom(pPos, pEnd, 1)) return nullptr;
  uValue = *pPos;
  return pPos + 1;
}

const uint8_t* NetHelper::ReadBool(const uint8_t* pPos, const uint8_t* pEnd, bool& bValue) {
  uint8_t uByte = 0;
  const uint8_t* pNext = ReadByte(pPos, pEnd, uByte);
  if (pNext == nullptr) return nullptr;
  if (uByte == kNetHelperTrue) {
    bValue = true;
  } else if (uByte == kNetHelperFalse) {
    bValue = false;
  } else {
    QEB_ASSERT(false);
  }
  return pNext;
}

const uint8_t* NetHelper::ReadString(const uint8_t* pPos, const uint8_t* pEnd, char* pszOut,
                                     uint32_t uCapacity) {
  if (!NetHelperHasRoom(pPos, pEnd, 1) || pszOut == nullptr || uCapacity == 0) return nullptr;
  // The search stops at the buffer's end, so a string without its 0 byte is refused instead of
  // being read onward.
  const void* pZero = std::memchr(pPos, 0, static_cast<size_t>(pEnd - pPos));
  if (pZero == nullptr) return nullptr;
  const uint32_t uLength = static_cast<uint32_t>(static_cast<const uint8_t*>(pZero) - pPos);
  // One place is kept for the 0. With a capacity of 4, "hello" is stored as "hel", yet the
  // returned position moves 6 bytes, so the next field is read from the right place.
  const uint32_t uCopy = uLength < uCapacity - 1 ? uLength : uCapacity - 1;
  std::memcpy(pszOut, pPos, uCopy);
  pszOut[uCopy] = '\0';
  return pPos + uLength + 1;
}

const uint8_t* NetHelper::ReadBlock(const uint8_t* pPos, const uint8_t* pEnd, void* pOut, uint32_t uCapacity,
                                    uint32_t& uSize) {
  uint32_t uLength = 0;
  const uint8_t* pData = ReadUint32(pPos, pEnd, uLength);
  // The length comes from the buffer itself, so it is tested against what is left before it is
  // used: a length of 500 with 20 bytes remaining gives null and leaves uSize alone.
  if (pData == nullptr || !NetHelperHasRoom(pData, pEnd, uLength)) return nullptr;
  const uint32_t uCopy = (pOut == nullptr) ? 0 : (uLength < uCapacity ? uLength : uCapacity);
  if (uCopy != 0) std::memcpy(pOut, pData, uCopy);
  // The full length is reported even when less was copied, so a caller can detect a cut: a 40-byte
  // block read into 16 bytes gives 40. With a null pOut the block is skipped and only its size is
  // learned.
  uSize = uLength;
  return pData + uLength;
}

namespace {

// A page of that name holding the bytes in its "Buffer"; empty without a
// form of that name or when the field cannot be set.
QebPlatform::Docket MakeBufferPage(const QebPlatform::Confab& confab, const char* pszName, const void* pData,
                                   uint32_t uSize) {
  QebPlatform::Docket page = confab.CreateDocket(pszName);
  if (!page.IsValid()) return page;
  // Without data the field is still set, as an empty buffer. Such a page can be sent, but
  // ReceiveBuffer answers null for it.
  QebPlatform::DataBuffer bytes;
  if (pData != nullptr && uSize != 0) {
    bytes.SetCount(uSize);
    std::memcpy(bytes.begin(), pData, uSize);
  }
  if (!page.SetBuffer("Buffer", bytes)) return QebPlatform::Docket();
  return page;
}

}  // namespace

bool NetHelper::SendBuffer(const char* pszName, const void* pData, uint32_t uSize) {
  return SendBuffer(Platform::GetConfab(), pszName, pData, uSize);
}

bool NetHelper::SendBuffer(const QebPlatform::Confab& confab, const char* pszName, const void* pData, uint32_t uSize) {
  if (!confab.IsValid()) return false;
  const QebPlatform::Docket page = MakeBufferPage(confab, pszName, pData, uSize);
  return page.IsValid() && confab.Send(page);
}

bool NetHelper::SendBufferTo(const char* pszName, const void* pData, uint32_t uSize, uint64_t uRivalCode) {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return false;
  const QebPlatform::Docket page = MakeBufferPage(confab, pszName, pData, uSize);
  return page.IsValid() && confab.SendTo(page, uRivalCode);
}

uint8_t* NetHelper::ReceiveBuffer(const char* pszName, uint32_t& uSize) {
  uint64_t uSender = 0;
  return ReceiveBuffer(pszName, uSize, uSender);
}

uint8_t* NetHelper::ReceiveBuffer(const char* pszName, uint32_t& uSize, uint64_t& uSender) {
  // Both outputs are cleared first, so the early returns do not leave a caller with values from an
  // earlier call.
  uSize = 0;
  uSender = 0;
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return nullptr;
  const QebPlatform::Docket page = confab.Receive(pszName, uSender);
  QebPlatform::DataBuffer bytes;
  if (!page.IsValid() || !page.GetBuffer("Buffer", bytes) || bytes.IsEmpty()) return nullptr;
  const uint32_t uCount = bytes.GetCount();
  // The bytes are copied out because the buffer object is local and ends with this call.
  uint8_t* pCopy = new uint8_t[uCount];
  std::memcpy(pCopy, static_cast<const QebPlatform::DataBuffer&>(bytes).begin(), uCount);
  uSize = uCount;
  return pCopy;
}

uint64_t NetHelper::MakeUniqueCode() {
  static XRandom s_Random;
  static bool s_bSeeded = false;
  // The generator is shared by all calls and seeded once; seeding it from the clock each time
  // could repeat the same draws for calls close together.
  if (!s_bSeeded) {
    s_Random.SeedFromClock();
    s_bSeeded = true;
  }
  const uint32_t uHigh = s_Random.Draw();
  const uint32_t uLow = static_cast<uint32_t>(QebGetTimeMs()) ^ s_Random.Draw();
  if (uHigh == 0 && uLow == 0) return 1;
  return (static_cast<uint64_t>(uHigh) << 32) | uLow;
}

// -- Ready-up ------------------------------------------------------------------------

bool NetHelper::ContainsRival(const std::vector<QebPlatform::Rival>& list, const QebPlatform::Rival& rival) {
  for (const QebPlatform::Rival& entry : list)
    if (entry == rival) return true;
  return false;
}

void NetHelper::AddRival(std::vector<QebPlatform::Rival>& list, const QebPlatform::Rival& rival) {
  if (!ContainsRival(list, rival)) list.push_back(rival);
}

void NetHelper::RemoveRival(std::vector<QebPlatform::Rival>& list, const QebPlatform::Rival& rival) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == rival) {
      // One removal is enough, as the ready lists are filled only through AddRival, which keeps
      // duplicates out.
      RemoveAt(list, i);
      return;
    }
}

void NetHelper::RemoveAt(std::vector<QebPlatform::Rival>& list, size_t uIndex) {
  if (uIndex >= list.size()) return;
  // Avoids shifting the elements but changes their order, so a loop that removes while it walks
  // the list must run from the back, as PruneConfirmed does.
  list[uIndex] = list.back();
  list.pop_back();
}

void NetHelper::Clear() {
  ClearKeepingRevision();
  m_uReadyRevision = 0;
}

void NetHelper::ClearKeepingRevision() {
  m_LocalReady.clear();
  m_ConfirmedReady.clear();
  m_bChanged = false;
  m_bStarted = false;
}

namespace {

constexpr const char* kForm_EnterReq = "EnterReq";
constexpr const char* kForm_EnterAck = "EnterAck";
constexpr const char* kForm_ReadyReq = "ReadyReq";
constexpr const char* kForm_ReadyAck = "ReadyAck";
constexpr const char* kForm_ReadyRst = "ReadyRst";

void RefusePage(const char* pszForm, uint64_t uSender, const char* pszWhy) {
  GameApp::Log(30, "NetHelper", "a \"%s\" from device %llu is refused: %s", pszForm,
               static_cast<unsigned long long>(uSender), pszWhy);
}
constexpr const char* kNotFromMaster = "it does not come from the master";

void SendRevisionPage(const QebPlatform::Confab& confab, const char* pszForm, uint32_t uRevision) {
  QebPlatform::Docket page = confab.CreateDocket(pszForm);
  if (page.IsValid() && page.SetUint32("ReadyRevision", uRevision)) confab.Send(page);
}

}  // namespace

// Looked up anew by each caller, so a change made by SetConfab takes effect from the next call.
QebPlatform::Confab NetHelper::ReadyConfab() const {
  return m_Confab.IsValid() ? m_Confab : Platform::GetConfab();
}

void NetHelper::SendReadyPage(const char* pszForm, uint64_t uRivalCode, bool bReady) const {
  const QebPlatform::Confab confab = ReadyConfab();
  if (!confab.IsValid()) return;
  QebPlatform::Docket page = confab.CreateDocket(pszForm);
  // The page goes out only when all three fields were set; the receivers skip a page that lacks
  // one.
  if (page.IsValid() && page.SetUint32("ReadyRevision", m_uReadyRevision) && page.SetUint64("RivalCode", uRivalCode) &&
      page.SetBool("ReadyState", bReady))
    confab.Send(page);
}

void NetHelper::SetReady(const QebPlatform::Rival& rival) {
  if (!rival.IsValid() || !rival.IsLocal()) return;
  // Marked before the request goes out, so IsRivalReady answers true at once instead of after the
  // master's ack.
  AddRival(m_LocalReady, rival);
  SendReadyPage(kForm_ReadyReq, rival.GetCode(), true);
}

void NetHelper::ToggleReady(const QebPlatform::Rival& rival) {
  if (!rival.IsValid() || !rival.IsLocal()) return;
  const bool bConfirmed = ContainsRival(m_ConfirmedReady, rival);
  // Withdrawing leaves the local mark in place until the master's ack removes the rival from both
  // lists, so the rival counts as ready until then. The choice rests on the confirmed list alone:
  // toggling twice before an ack arrives asks for ready both times.
  if (!bConfirmed) AddRival(m_LocalReady, rival);
  SendReadyPage(kForm_ReadyReq, rival.GetCode(), !bConfirmed);
}

void NetHelper::ResetReady() {
  const QebPlatform::Confab confab = ReadyConfab();
  // Two resets made before the first page returns carry the same number, for example 4 while this
  // device is at 3, so together they raise the revision by one.
  if (confab.IsValid()) SendRevisionPage(confab, kForm_ReadyRst, m_uReadyRevision + 1);
  m_uAllReadyCount = 0;
}

void NetHelper::AskForRevision() const {
  const QebPlatform::Confab confab = ReadyConfab();
  if (!confab.IsValid() || confab.IsMaster()) return;
  QebPlatform::Docket page = confab.CreateDocket(kForm_EnterReq);
  if (page.IsValid()) confab.Send(page);
}

bool NetHelper::IsRivalReady(const QebPlatform::Rival& rival) const {
  return ContainsRival(m_LocalReady, rival) || ContainsRival(m_ConfirmedReady, rival);
}

// A member of the session answers running (or pending while it joins);
// one that left answers otherwise.
void NetHelper::PruneConfirmed() {
  // Runs backwards because RemoveAt fills the gap with the last element, which has then already
  // been checked. Removing B from A, B, C moves C to index 1, and the loop goes on with A.
  for (size_t i = m_ConfirmedReady.size(); i-- > 0;) {
    const QebPlatform::Result eResult = m_ConfirmedReady[i].GetResult();
    if (eResult != QebPlatform::kResult_Pending && eResult != QebPlatform::kResult_Running)
      RemoveAt(m_ConfirmedReady, i);
  }
}

bool NetHelper::AreAllReady() {
  PruneConfirmed();
  if (m_ConfirmedReady.size() < 2) return false;
  // Comparing sizes is enough: the confirmed list holds no rival twice, and those who left were
  // just dropped.
  return m_ConfirmedReady.size() == ReadyConfab().GetRivals().size();
}

bool NetHelper::AreOthersReady() {
  const QebPlatform::Confab confab = ReadyConfab();
  const size_t uRivals = confab.GetRivals().size();
  // Without rivals the target stays 0, where the unsigned subtraction would wrap to a huge number.
  const size_t uTarget = uRivals == 0 ? 0 : uRivals - 1;
  PruneConfirmed();
  const bool bMaster = confab.IsMaster();
  size_t uCount = 0;
  // On a master that plays one of four rivals, the target of 3 is met by the other three, whether
  // or not its own rival is confirmed yet.
  for (const QebPlatform::Rival& rival : m_ConfirmedReady)
    if (!(bMaster && rival.IsLocal())) ++uCount;
  return uCount == uTarget;
}

bool NetHelper::Update() {
  if (!AreAllReady()) {
    m_uAllReadyCount = 0;
    return false;
  }
  // The count is raised before the test, so the 121st update in a row sets the flag. An
  // interruption restarts the count but does not clear a flag already set; only the Clear methods
  // do that.
  if (++m_uAllReadyCount > kStartUpdates) m_bStarted = true;
  return true;
}

bool NetHelper::TakeChanged() {
  // Reading also clears the flag, so changes gathered since the last call are reported once.
  const bool bChanged = m_bChanged;
  m_bChanged = false;
  return bChanged;
}

void NetHelper::ProcessMessages() {
  const QebPlatform::Confab confab = ReadyConfab();
  if (!confab.IsValid()) return;
  for (QebPlatform::Docket page = confab.Receive(kForm_EnterReq); page.IsValid();
       page = confab.Receive(kForm_EnterReq)) {
    // The page is already taken at this point, so devices other than the master drop these
    // requests instead of letting them pile up.
    if (!confab.IsMaster()) continue;
    // The revision goes out before the confirmations, because the asking device ignores an ack
    // whose revision differs from its own.
    SendRevisionPage(confab, kForm_EnterAck, m_uReadyRevision);
    for (const QebPlatform::Rival& rival : m_ConfirmedReady) SendReadyPage(kForm_ReadyAck, rival.GetCode(), true);
  }
  // The master's answers count only from the master's device, and a
  // device asks only for the rivals it plays: the pages name no sender, the
  // link they came on does.
  uint64_t uSender = 0;
  for (QebPlatform::Docket page = confab.Receive(kForm_EnterAck, uSender); page.IsValid();
       page = confab.Receive(kForm_EnterAck, uSender)) {
    uint32_t uRevision = 0;
    if (!confab.IsMasterDevice(uSender)) {
      RefusePage(kForm_EnterAck, uSender, kNotFromMaster);
      continue;
    }
    // Taken over before the ready pages are handled below, so acks received in the same pass are
    // compared with the new revision.
    if (page.GetUint32("ReadyRevision", uRevision)) m_uReadyRevision = uRevision;
  }
  for (QebPlatform::Docket page = confab.Receive(kForm_ReadyReq, uSender); page.IsValid();
       page = confab.Receive(kForm_ReadyReq, uSender)) {
    uint32_t uRevision = 0;
    uint64_t uCode = 0;
    bool bReady = false;
    if (!page.GetUint32("ReadyRevision", uRevision) || uRevision != m_uReadyRevision) continue;
    if (!page.GetUint64("RivalCode", uCode) || !page.GetBool("ReadyState", bReady)) continue;
    // Every device takes the requests off its queue, but only the master answers, and only for a
    // rival found in the confab.
    if (!confab.FindRival(uCode).IsValid() || !confab.IsMaster()) continue;
    if (!confab.IsSameDevice(uSender, uCode)) {
      RefusePage(kForm_ReadyReq, uSender, "its device does not play that rival");
      continue;
    }
    // The master does not change its own lists here. Its confirmed list follows from its own ack
    // in the loop below, as on the other devices.
    SendReadyPage(kForm_ReadyAck, uCode, bReady);
  }
  bool bApplied = false;
  for (QebPlatform::Docket page = confab.Receive(kForm_ReadyAck, uSender); page.IsValid();
       page = confab.Receive(kForm_ReadyAck, uSender)) {
    uint32_t uRevision = 0;
    uint64_t uCode = 0;
    bool bReady = false;
    if (!confab.IsMasterDevice(uSender)) {
      RefusePage(kForm_ReadyAck, uSender, kNotFromMaster);
      continue;
    }
    if (!page.GetUint32("ReadyRevision", uRevision) || uRevision != m_uReadyRevision) {
      GameApp::Log(20, "NetHelper", "Ignoring ready up due to incorrect revision");
      continue;
    }
    if (!page.GetUint64("RivalCode", uCode) || !page.GetBool("ReadyState", bReady)) continue;
    const QebPlatform::Rival rival = confab.FindRival(uCode);
    if (bReady && rival.IsValid()) {
      AddRival(m_ConfirmedReady, rival);
    } else {
      // A refusal or withdrawal also ends the local mark; otherwise IsRivalReady would go on
      // answering true.
      RemoveRival(m_LocalReady, rival);
      RemoveRival(m_ConfirmedReady, rival);
    }
    bApplied = true;
  }
  for (QebPlatform::Docket page = confab.Receive(kForm_ReadyRst); page.IsValid();
       page = confab.Receive(kForm_ReadyRst)) {
    uint32_t uRevision = 0;
    // An equal revision is accepted as well: at revision 4, a page with 4 or 5 clears the lists,
    // while one with 3 is ignored as outdated.
    if (!page.GetUint32("ReadyRevision", uRevision) || uRevision < m_uReadyRevision) continue;
    m_LocalReady.clear();
    m_ConfirmedReady.clear();
    m_uReadyRevision = uRevision;
    bApplied = true;
  }
  // The flag is only raised here, so a later pass without pages does not wipe out a change that
  // TakeChanged has yet to report.
  if (bApplied) m_bChanged = true;
}
