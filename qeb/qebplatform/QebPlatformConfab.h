// The handle of the platform's peer-to-peer match object (the confab): the
// session of a lobby or match this device takes part in.
//
// A confab handle is empty until a match is joined; copies share the one
// match object, so a state change made through one copy is seen through
// every other. A confab opened on a portal and a match joins the portal's
// gamers to the match's session (the matchmaking layer) as local members;
// the session's members are its rivals. A confab made from a bare result
// (the lock-step layer's tests and tools) has no session and no rivals.
//
// Pages: every device of a session is a confab record of its own (another
// record on the same session in this process is another device). A page
// sent to the confab reaches every device of its session, the sender
// included, in the order sent; a page sent to one rival reaches only the
// device that plays it. A confab without a session is a device alone: its
// pages come back to itself. Each device keeps at most kMaxPendingPages
// pages; a page beyond that is dropped (and the send answers false), so a
// device that never reads cannot grow without end.
//
// Each delivered page carries its sender: the code of the sending device's
// first local gamer (0 for a device without gamers, such as a confab without
// a session). A receiver asks IsMasterDevice or IsSameDevice of that code
// before it trusts what the page claims about the session or its players.
//
// A confab made with Create is instead a handle of a ConfabImpl on the
// portal's bridge: the match is opened on the target, whose devices are
// other processes, and every operation is the record's (its result, master
// flag, rivals, revision as the generation, match messages as the pages).
// A page's sender is then the device code of the link the target received
// it on, and the master's device the one the target last named so.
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
  // A handle of a new match object in this state, on no session.
  static Confab Open(Result eResult);
  // Joins the portal's gamers to the match's session: kResult_Running when
  // all joined; kResult_MatchNotFound for an empty match or a session that
  // is gone, kResult_ConfabLocked for a locked one, kResult_ConfabFailed for
  // a full one or a portal that is not running (no gamer left joined).
  static Confab Open(const Portal& portal, const Match& match);
  // The same for these gamers of this device (a device a test or tool
  // stands in for).
  static Confab Open(const std::vector<Gamer>& gamers, const Match& match);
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
  // The match object's result; kResult_Failure for an empty handle. A
  // running confab whose session ended (its host left it) answers
  // kResult_ConfabKicked.
  Result GetResult() const;
  // Still starting or running (an empty handle is not active).
  bool IsActive() const;
  // Changes the state of the shared match object; nothing for an empty handle.
  void SetResult(Result eResult);
  // This device leads the session (its first member is local); an empty
  // handle counts as master.
  bool IsMaster() const;
  // Changes whenever the membership changes; 0 for an empty handle.
  uint32_t GetGeneration() const;
  // The session's members in joining order.
  void GetRivals(std::vector<Rival>& out) const;
  std::vector<Rival> GetRivals() const;
  Rival FindRival(uint64_t uCode) const;
  uint64_t GetSessionCode() const;
  // Whether the session lives on when its host leaves; the flag is kept
  // here too (false for an empty handle).
  void SetRoam(bool bRoam);
  bool IsRoaming() const;
  void SetLock(bool bLock);
  // Asks it to close: the local members leave the session and the result
  // becomes kResult_Success. The handle stays.
  void Close();
  // Drops this handle's reference.
  void Release() { m_pRecord.reset(); }

  // The data forms the confab's pages are made from (the matron's); a
  // confab without them makes no pages.
  void SetForms(DataDictImpl* pDict);
  // A new page of the form; an empty docket without such a form.
  Docket CreateDocket(const char* pszForm) const;
  // Relays the page to every device of the session, this one included;
  // false (nothing sent) for an empty page or a confab that is not active.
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
  // Whether the device that stamps uSender leads the session. A confab
  // without a session only ever receives its own pages: true.
  bool IsMasterDevice(uint64_t uSender) const;
  // Whether one device of the session plays both gamer codes (a code
  // plays itself; 0 is no device's).
  bool IsSameDevice(uint64_t uSender, uint64_t uCode) const;
  uint32_t GetPendingCount() const;

 private:
  struct Record;
  // A handle of the target's confab, initialised, and started.
  static Confab Started(ConfabImpl* pImpl, const Match& match);
  // Queues a page for one device; false when its inbox is full.
  static bool Deliver(Record& record, const Docket& page, uint64_t uSender);
  // The live device of this session that plays that gamer; null when none.
  // The caller holds the devices' lock.
  const Record* FindDeviceOf(uint64_t uCode) const;
  std::shared_ptr<Record> m_pRecord;
};

}  // namespace QebPlatform
