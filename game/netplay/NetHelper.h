// The lobby's byte-buffer messages and the number packing shared by the
// lock-step events.
//
// A buffer message is a platform page with one "Buffer" field holding a
// byte block built with the writers below: integers little-endian, no
// alignment, booleans the bytes 0x33 (true) and 0x55 (false), strings ended
// by one 0 byte, blocks a 32-bit length and the bytes.
//
// Every writer and reader takes the buffer's end: a writer that lacks room
// and a reader that would pass the end answer null and leave the
// destination as it was, so that a hostile or truncated block can never be
// read past its end. Logic thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformRival.h"

class NetHelper {
 public:
  // An object without data or behaviour that the lobby's objects hold.
  class Lock {};

  // -- Ready-up ----------------------------------------------------------------------
  // Before an online match starts every player marks ready over the game's
  // confab; its master confirms each ready state to every device, and the
  // match may begin once every rival has stood confirmed for more than 120
  // updates. A revision, raised by every reset, makes the devices ignore
  // ready pages of an earlier round of readying. One helper serves the
  // lobby service.
  static constexpr uint32_t kStartUpdates = 120;

  NetHelper() = default;
  // Both lists empty, revision 0, changed and started clear (the all-ready
  // count is kept).
  void Clear();
  // The same for a rival that came or went within the lobby, but the
  // revision is kept: a reset page still on its way (a kick's) raises every
  // device alike whether it comes before or after the change; one device
  // back at 0 and another raised would drop each other's ready pages for
  // good.
  void ClearKeepingRevision();
  // The ready-up pages go through this confab instead of the game's (a
  // developer run's own match); an empty handle goes back to the game's.
  void SetConfab(const QebPlatform::Confab& confab) { m_Confab = confab; }
  // For a local rival only: marks it ready here and asks the master to
  // confirm it.
  void SetReady(const QebPlatform::Rival& rival);
  // For a local rival only: asks for the opposite of its confirmed state.
  void ToggleReady(const QebPlatform::Rival& rival);
  // Asks every device to clear its ready states at the next revision; the
  // own revision changes when the page comes back.
  void ResetReady();
  bool IsRivalReady(const QebPlatform::Rival& rival) const;
  // Marked ready here or confirmed: the rival's ready request is pending
  // or done.
  bool IsReadyOrPending(const QebPlatform::Rival& rival) const { return IsRivalReady(rival); }
  // The ready request of a local rival sent again (SetReady), so that a
  // request lost on the way is made up for; nothing for a rival played on
  // another device.
  void SendReadyState(const QebPlatform::Rival& rival) { SetReady(rival); }
  // On a member: asks the master for the current revision and its
  // confirmed rivals ("EnterReq"). A device whose own reset was older than
  // everyone else's (it joined after a reset it never saw) takes the
  // master's revision from the answer; without it every ready request it
  // sends is dropped for good. Nothing on the master.
  void AskForRevision() const;
  // At least two rivals and every rival of the confab confirmed (rivals
  // that left are dropped from the confirmed list first).
  bool AreAllReady();
  // Every rival confirmed but this device's own on the master.
  bool AreOthersReady();
  // Once a tick: counts the updates in which all stood ready and sets
  // started past 120 of them; answers AreAllReady.
  bool Update();
  // Handles the pending ready pages: "EnterReq", "EnterAck", "ReadyReq",
  // "ReadyAck" and "ReadyRst", each until none is left.
  void ProcessMessages();
  bool TakeChanged();
  bool HasStarted() const { return m_bStarted; }
  uint32_t GetReadyRevision() const { return m_uReadyRevision; }
  uint32_t GetAllReadyCount() const { return m_uAllReadyCount; }

  static bool ContainsRival(const std::vector<QebPlatform::Rival>& list, const QebPlatform::Rival& rival);
  static void AddRival(std::vector<QebPlatform::Rival>& list, const QebPlatform::Rival& rival);
  static void RemoveRival(std::vector<QebPlatform::Rival>& list, const QebPlatform::Rival& rival);
  // Moves the last element into the freed place.
  static void RemoveAt(std::vector<QebPlatform::Rival>& list, size_t uIndex);

  // x (a fraction 0 to 1) as x * 65535 truncated toward zero; results of
  // 65535 and above, negative results, infinities and NaN give 65535.
  static uint16_t UnitToUint16(float fUnit);
  static float Uint16ToUnit(uint16_t uValue);
  // A coordinate as a 16-bit wire value: truncated toward zero and its low
  // 16 bits kept (-3.7 gives 0xFFFD). Finite values of any size keep that
  // rule; NaN gives 0.
  static uint16_t TruncateToUint16(float fValue);

  // A code unlikely to repeat between devices and runs: the high word a
  // random number, the low word the time in milliseconds XOR a second one
  // (1 when both words come out 0). Not drawn from the logic's numbers.
  static uint64_t MakeUniqueCode();

  static uint8_t* WriteUint32(uint8_t* pPos, const uint8_t* pEnd, uint32_t uValue);
  static uint8_t* WriteUint64(uint8_t* pPos, const uint8_t* pEnd, uint64_t uValue);
  static uint8_t* WriteByte(uint8_t* pPos, const uint8_t* pEnd, uint8_t uValue);
  static uint8_t* WriteBool(uint8_t* pPos, const uint8_t* pEnd, bool bValue);
  // The characters and the terminating 0.
  static uint8_t* WriteString(uint8_t* pPos, const uint8_t* pEnd, const char* pszText);
  // The length (at most uMax of uSize bytes are copied) and the bytes.
  static uint8_t* WriteBlock(uint8_t* pPos, const uint8_t* pEnd, const void* pData, uint32_t uSize,
                             uint32_t uMax);

  static const uint8_t* ReadUint32(const uint8_t* pPos, const uint8_t* pEnd, uint32_t& uValue);
  static const uint8_t* ReadUint64(const uint8_t* pPos, const uint8_t* pEnd, uint64_t& uValue);
  static const uint8_t* ReadByte(const uint8_t* pPos, const uint8_t* pEnd, uint8_t& uValue);
  // A byte other than 0x33 or 0x55 reports "false" and leaves bValue; the
  // byte is consumed.
  static const uint8_t* ReadBool(const uint8_t* pPos, const uint8_t* pEnd, bool& bValue);
  // Copies at most uCapacity - 1 characters and a 0 (uCapacity > 0); the
  // whole string is consumed. Null when no 0 byte ends it.
  static const uint8_t* ReadString(const uint8_t* pPos, const uint8_t* pEnd, char* pszOut,
                                   uint32_t uCapacity);
  // Copies at most uCapacity bytes; uSize gets the block's length. Null
  // when the length passes the end.
  static const uint8_t* ReadBlock(const uint8_t* pPos, const uint8_t* pEnd, void* pOut, uint32_t uCapacity,
                                  uint32_t& uSize);

  // Sends a buffer page of that name over the game's confab to every device
  // of its session, this one included; false (nothing sent) without a valid
  // confab, without a data form of that name, or when the confab does not
  // take it. SendBufferTo sends only to the device of the rival with that
  // code. The form with a confab sends over that one (a developer run's
  // own match) instead of the game's.
  static bool SendBuffer(const char* pszName, const void* pData, uint32_t uSize);
  static bool SendBuffer(const QebPlatform::Confab& confab, const char* pszName, const void* pData, uint32_t uSize);
  static bool SendBufferTo(const char* pszName, const void* pData, uint32_t uSize, uint64_t uRivalCode);
  // A new copy (delete[] by the caller) of the "Buffer" of the oldest
  // pending page of that name, and its size. Null without a valid confab,
  // without such a page, or for an empty buffer (the page is taken).
  static uint8_t* ReceiveBuffer(const char* pszName, uint32_t& uSize);
  // The same, and uSender gets the code the sending device stamped on the
  // page (QebPlatform::Confab::GetSenderCode; 0 when no page is taken).
  static uint8_t* ReceiveBuffer(const char* pszName, uint32_t& uSize, uint64_t& uSender);

 private:
  // Sends a "ReadyReq" or "ReadyAck" of the own revision.
  void SendReadyPage(const char* pszForm, uint64_t uRivalCode, bool bReady) const;
  QebPlatform::Confab ReadyConfab() const;
  // Drops confirmed rivals that are no longer members.
  void PruneConfirmed();

  QebPlatform::Confab m_Confab;
  std::vector<QebPlatform::Rival> m_LocalReady;
  std::vector<QebPlatform::Rival> m_ConfirmedReady;
  uint32_t m_uReadyRevision = 0;
  bool m_bChanged = false;
  bool m_bStarted = false;
  uint32_t m_uAllReadyCount = 0;
};
