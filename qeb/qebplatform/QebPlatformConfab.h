// The handle of the platform's peer-to-peer match object (the confab): the
// session of a lobby or match this device takes part in.
//
// A confab made with Create is a handle of a ConfabImpl on the portal's
// bridge: the match is opened on the target, whose devices are other
// processes (or, on a matron of its own, other targets of this process),
// and every operation is the record's: its result, master flag, rivals
// (Rival handles of its RivalImpls), revision as the generation, match
// messages as the pages. A page's sender is the device code of the link the
// target received it on, and the master's device the one the target last
// named so. Copies share the one match object, so a state change made
// through one copy is seen through every other.
//
// A confab made from a bare result (the lock-step layer's tests and tools)
// is a device alone: it has no rivals, leads itself, and its pages come back
// to itself (at most kMaxPendingPages, the rest refused).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "qeb/qebplatform/QebPlatformConfabImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformMatch.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebplatform/QebPlatformRival.h"

namespace QebPlatform {

class Portal;
class MatronImpl;
class DataDictImpl;

class Confab {
 public:
  static constexpr uint32_t kMaxPendingPages = ConfabImpl::kMaxMessages;

  Confab() = default;  // an empty handle
  // A handle of a new match object in this state, a device alone.
  static Confab Open(Result eResult);
  // A new confab of the target for the match under the portal, started:
  // it opens with the target ("ConfabOpenReq") as the bridge updates it. An
  // empty match or portal gives a confab failed with kResult_MatchNotFound
  // or kResult_ConfabFailed.
  static Confab Create(const Portal& portal, const Match& match);
  // The same on a matron without a portal, whose target runs in this
  // process (the devices of a lobby a tool or test plays), for these gamers
  // of the device; the matron's updates run it.
  static Confab Create(MatronImpl* pMatron, const std::vector<Gamer>& gamers, const Match& match);
  // The target's record behind the handle; null for an in-process one.
  ConfabImpl* GetImpl() const;
  // This device's code in the target's confab; 0 for an in-process one.
  uint64_t GetDeviceCode() const;

  bool IsValid() const { return m_pRecord != nullptr; }
  // The match object's result; kResult_Failure for an empty handle.
  Result GetResult() const;
  // Still starting or running (an empty handle is not active).
  bool IsActive() const;
  // Changes the state of the shared match object; nothing for an empty handle.
  void SetResult(Result eResult);
  // This device leads the session; an empty handle and a device alone
  // count as master.
  bool IsMaster() const;
  // Changes whenever the membership changes; 0 for an empty handle.
  uint32_t GetGeneration() const;
  // The session's members in joining order (none for a device alone).
  void GetRivals(std::vector<Rival>& out) const;
  std::vector<Rival> GetRivals() const;
  // The number of members, and whether member i (joining order) plays on
  // this device (an empty member counts as local, as an empty Rival does;
  // false past the count): read without copying the members.
  uint32_t GetRivalCount() const;
  bool IsRivalLocalAt(uint32_t uIndex) const;
  Rival FindRival(uint64_t uCode) const;
  uint64_t GetSessionCode() const;
  // Whether the session lives on when its host leaves; the flag is kept
  // here too (false for an empty handle).
  void SetRoam(bool bRoam);
  bool IsRoaming() const;
  void SetLock(bool bLock);
  // Asks it to close: the target's confab stops; a device alone becomes
  // kResult_Success at once. The handle stays.
  void Close();
  // Drops this handle's reference.
  void Release() { m_pRecord.reset(); }

  // The data forms the confab's pages are made from (the matron's); a
  // confab without them makes no pages.
  void SetForms(DataDictImpl* pDict);
  // A new page of the form; an empty docket without such a form.
  Docket CreateDocket(const char* pszForm) const;
  // Relays the page to every device of the session, this one included;
  // false (nothing sent) for an empty page, a confab that is not active or a
  // device alone whose pages fill its inbox.
  bool Send(const Docket& page) const;
  // Relays the page only to the device that plays the rival with that code;
  // false when no device of the session plays it.
  bool SendTo(const Docket& page, uint64_t uRivalCode) const;
  // Takes the oldest pending page of that form; an empty docket when none.
  Docket Receive(const char* pszForm) const;
  // The same, and uSender gets the page's sender (0 when none is taken).
  Docket Receive(const char* pszForm, uint64_t& uSender) const;
  // The code this device stamps on the pages it sends.
  uint64_t GetSenderCode() const;
  // Whether the device that stamps uSender leads the session. A device
  // alone only ever receives its own pages: true.
  bool IsMasterDevice(uint64_t uSender) const;
  // Whether one device of the session plays both gamer codes (a code
  // plays itself; 0 is no device's).
  bool IsSameDevice(uint64_t uSender, uint64_t uCode) const;
  uint32_t GetPendingCount() const;

 private:
  struct Record;
  // A handle of the target's confab, initialised, and started.
  static Confab Started(ConfabImpl* pImpl, const Match& match);
  std::shared_ptr<Record> m_pRecord;
};

}  // namespace QebPlatform
