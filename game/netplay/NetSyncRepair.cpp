/*
 * Brings the devices of a match back to one state: they compare snapshot summaries, vote for a
 * master and take the master's blocks where they differ. Start only sets the run up; Update then
 * carries it on one step per call, and StepTransfer goes before StepRun until the block exchange
 * is over. A page goes out in one step and Gather collects the answers in the next, holding the
 * run there until m_Dockets has one page per member device, so the list is cleared for each new
 * round. After a restore the states are compared again, and a second mismatch ends the run.
 */
#include "game/netplay/NetSyncRepair.h"

#include <algorithm>
#include <cstring>

#include "game/app/GameApp.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetSyncBlocks.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/xbase/QebAssert.h"

namespace {

constexpr const char* kForm_SyncTest = "SyncTest";
constexpr const char* kForm_Ballot = "Ballot";
constexpr const char* kForm_DataSync = "DataSync";
constexpr const char* kForm_BuffHash = "BuffHash";
constexpr const char* kForm_BuffData = "BuffData";
constexpr const char* kForm_BuffStop = "BuffStop";
// Gather indexes this by Kind, so the order must follow that enum's values. "BuffData" and
// "BuffStop" are not here because TakeBlocks and StepTransfer receive them directly.
constexpr const char* kFormOfKind[] = {kForm_SyncTest, kForm_Ballot, kForm_DataSync, kForm_BuffHash};

QebPlatform::DataBuffer ToBuffer(const uint8_t* pData, uint32_t uSize) {
  QebPlatform::DataBuffer buffer;
  buffer.SetCount(uSize);
  // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
  // zero bytes.
  if (uSize != 0) std::memcpy(buffer.begin(), pData, uSize);
  return buffer;
}

}  // namespace

// Needs the run before it to have ended. It sends nothing itself: the first Update after it takes
// the snapshot.
void NetSyncRepair::Start(const QebPlatform::Confab& confab, bool bAuthority) {
  QEB_ASSERT(m_eStep == kStep_None && "g_Pump == 0");
  m_eStep = kStep_TakeSnapshot;
  m_eSub = kSub_None;
  // The authority enters each run with 6, while another device loses one per run down to 0: after
  // a Reset its runs carry 5, 4, 3 and so on. The value travels in the "SyncTest" page and is an
  // input to the vote.
  if (bAuthority)
    m_uBribe = 6;
  else if (m_uBribe != 0)
    --m_uBribe;
  m_uMismatches = 0;
  m_uMaster = 0;
  m_Differing.clear();
  m_uNextBlock = 0;
  m_Confab = confab;
  m_bRestored = false;
}

void NetSyncRepair::Reset() {
  m_eStep = kStep_None;
  m_eSub = kSub_None;
  m_Confab.Release();
  m_Dockets.clear();
  m_uTransferSize = 0;
  m_Differing.clear();
  m_uBribe = 6;
}

void NetSyncRepair::Update() {
  // Once the confab no longer runs, Reset clears both the step and the sub-step, so nothing below
  // touches the released confab in this call.
  if (m_Confab.GetResult() != QebPlatform::kResult_Running) Reset();
  if (m_eSub != kSub_None)
    StepTransfer();
  else if (m_eStep != kStep_None)
    StepRun();
}

// Ends the run but, unlike Reset, keeps the confab and m_uBribe, so that the next Start counts
// down from the present value.
void NetSyncRepair::EndRun() {
  m_eStep = kStep_None;
  m_eSub = kSub_None;
  if (m_Hooks.pfnEndWait != nullptr) m_Hooks.pfnEndWait(false);
}

// The page may come back invalid. Callers check before they fill it, and Send answers false for
// it.
QebPlatform::Docket NetSyncRepair::NewPage(const char* pszForm) const {
  QebPlatform::Docket page = m_Confab.CreateDocket(pszForm);
  if (page.IsValid()) page.SetUint64("DeviceCode", m_Confab.GetSenderCode());
  return page;
}

bool NetSyncRepair::Send(QebPlatform::Docket page) const { return page.IsValid() && m_Confab.Send(page); }

// A device of the session: one that plays one of its rivals.
bool NetSyncRepair::IsMemberDevice(uint64_t uDevice) const {
  for (const QebPlatform::Rival& rival : m_Confab.GetRivals())
    if (m_Confab.IsSameDevice(uDevice, rival.GetCode())) return true;
  return false;
}

uint32_t NetSyncRepair::CountMemberDevices() const {
  const std::vector<QebPlatform::Rival> rivals = m_Confab.GetRivals();
  uint32_t uDevices = 0;
  for (size_t i = 0; i < rivals.size(); ++i) {
    bool bSeen = false;
    // A rival counts only if no earlier one plays on the same device: with two rivals on one
    // device and a third on another, the answer is 2.
    for (size_t j = 0; j < i && !bSeen; ++j) bSeen = m_Confab.IsSameDevice(rivals[j].GetCode(), rivals[i].GetCode());
    if (!bSeen) ++uDevices;
  }
  return uDevices;
}

// Answers false when a field of the form is missing, and Gather then drops the page. Only the
// fields of the given kind are filled in.
bool NetSyncRepair::ReadDocket(Kind eKind, const QebPlatform::Docket& page, Docket& docket) const {
  switch (eKind) {
    case kKind_SyncTest:
      return page.GetUint32("StateHash", docket.uStateHash) && page.GetUint32("Bribe", docket.uBribe);
    case kKind_Ballot:
      return page.GetUint64("Elect", docket.uElect) && page.GetUint32("Bribe", docket.uBribe);
    case kKind_DataSync:
      return page.GetUint32("DataSize", docket.uDataSize) && page.GetUint32("DataHash", docket.uDataHash);
    case kKind_BuffHash: {
      QebPlatform::DataBuffer buffer;
      if (!page.GetBuffer("Hash", buffer)) return false;
      const QebPlatform::DataBuffer& bytes = buffer;
      docket.hashes.assign(bytes.begin(), bytes.begin() + bytes.GetCount());
      return true;
    }
  }
  return false;
}

// Takes in the waiting pages of one form and answers true once there is one from each member
// device. False means either that pages are still due or that the run has just ended, so callers
// must return at once without setting a step.
bool NetSyncRepair::Gather(Kind eKind) {
  const char* pszForm = kFormOfKind[eKind];
  uint64_t uSender = 0;
  for (QebPlatform::Docket page = m_Confab.Receive(pszForm, uSender); page.IsValid();
       page = m_Confab.Receive(pszForm, uSender)) {
    Docket docket;
    docket.uDevice = uSender;
    if (!IsMemberDevice(uSender) || !ReadDocket(eKind, page, docket)) {
      GameApp::Log(30, "NetSync", "a \"%s\" from device %llu is dropped", pszForm,
                   static_cast<unsigned long long>(uSender));
      continue;
    }
    bool bReplaced = false;
    for (Docket& held : m_Dockets)
      if (m_Confab.IsSameDevice(held.uDevice, uSender)) {
        // A later page from the same device replaces the earlier one; a second entry would let the
        // count below be reached while another device's page is still missing.
        held = docket;
        bReplaced = true;
      }
    if (!bReplaced) m_Dockets.push_back(docket);
  }
  const uint32_t uMembers = CountMemberDevices();
  if (uMembers < 2) {
    EndRun();
    return false;
  }
  // Devices that left since their page came.
  for (size_t i = m_Dockets.size(); i-- > 0;)
    if (!IsMemberDevice(m_Dockets[i].uDevice)) {
      // The last entry fills the gap. As the loop runs from the back, that entry has already been
      // checked and needs no second look.
      m_Dockets[i] = m_Dockets.back();
      m_Dockets.pop_back();
    }
  return m_Dockets.size() == uMembers;
}

void NetSyncRepair::StepRun() {
  switch (m_eStep) {
    case kStep_TakeSnapshot:
      // Nobody to compare with: the run would end at its first collect, so
      // it ends before it spends a capture.
      if (CountMemberDevices() < 2) {
        EndRun();
        return;
      }
      m_Snapshot.Capture();
      m_eStep = kStep_SendSyncTest;
      break;
    case kStep_SendSyncTest: {
      // The capture goes on across updates; size, hash and data are read only when it is done.
      if (m_Snapshot.IsBusy()) return;
      const uint32_t uHash = NetSyncBlocks::StateHash(m_Snapshot.GetSize(), m_Snapshot.GetDataHash(),
                                                      m_Snapshot.GetData(), m_Snapshot.GetSize());
      m_Dockets.clear();
      QebPlatform::Docket page = NewPage(kForm_SyncTest);
      if (page.IsValid()) {
        page.SetUint32("StateHash", uHash);
        page.SetUint32("Bribe", m_uBribe);
      }
      Send(page);
      m_eStep = kStep_CollectSyncTest;
      break;
    }
    case kStep_CollectSyncTest: {
      if (!Gather(kKind_SyncTest)) return;
      if (m_Hooks.pfnSetWaitMode != nullptr) m_Hooks.pfnSetWaitMode(CNetSync::kWait_TurnOver);
      std::vector<NetSyncVote::Summary> summaries;
      for (const Docket& d : m_Dockets) summaries.push_back({d.uDevice, d.uStateHash, d.uBribe});
      if (NetSyncVote::AllMatch(summaries)) {
        if (m_bRestored) GameApp::Log(20, "NetSync", "the states agree again after the repair");
        EndRun();
        return;
      }
      // Only Start clears the count, so a run votes at most once: the first mismatch makes it 1
      // and goes on to the vote, the second makes it 2 and ends the run.
      if (++m_uMismatches >= 2) {
        GameApp::Log(30, "NetSync", "the states still differ after a repair: they stay as they are");
        EndRun();
        return;
      }
      if (m_Hooks.pfnBeginWait != nullptr) m_Hooks.pfnBeginWait(true);
      m_eStep = kStep_Vote;
      break;
    }
    case kStep_Vote: {
      std::vector<NetSyncVote::Summary> summaries;
      for (const Docket& d : m_Dockets) summaries.push_back({d.uDevice, d.uStateHash, d.uBribe});
      const NetSyncVote::Ballot ballot = NetSyncVote::Elect(summaries);
      m_Dockets.clear();
      QebPlatform::Docket page = NewPage(kForm_Ballot);
      if (page.IsValid()) {
        page.SetUint64("Elect", ballot.uElect);
        page.SetUint32("Bribe", ballot.uBribe);
      }
      if (Send(page)) ++m_uBallotsSent;
      m_eStep = kStep_CollectBallots;
      break;
    }
    case kStep_CollectBallots: {
      if (!Gather(kKind_Ballot)) return;
      std::vector<std::pair<uint64_t, uint64_t>> ballots;
      for (const Docket& d : m_Dockets) ballots.emplace_back(d.uDevice, d.uElect);
      // Each device works out the master for itself from the collected ballots; no page announces
      // the result.
      m_uMaster = NetSyncVote::MasterOf(ballots);
      m_eStep = kStep_SendDataSync;
      break;
    }
    case kStep_SendDataSync: {
      m_Dockets.clear();
      QebPlatform::Docket page = NewPage(kForm_DataSync);
      if (page.IsValid()) {
        page.SetUint32("DataSize", m_Snapshot.GetSize());
        page.SetUint32("DataHash", m_Snapshot.GetDataHash());
      }
      Send(page);
      m_eStep = kStep_CollectDataSync;
      break;
    }
    case kStep_CollectDataSync: {
      if (!Gather(kKind_DataSync)) return;
      bool bSame = true;
      // Gather has answered true, so there are at least two pages and front() is valid. Equal data
      // hashes need no transfer, and each device then restores its own snapshot.
      for (const Docket& d : m_Dockets) bSame = bSame && d.uDataHash == m_Dockets.front().uDataHash;
      m_eStep = bSame ? kStep_Restore : kStep_PrepareReceive;
      break;
    }
    case kStep_PrepareReceive: {
      const Docket* pMaster = nullptr;
      for (const Docket& d : m_Dockets)
        if (m_Confab.IsSameDevice(d.uDevice, m_uMaster)) pMaster = &d;
      // The master's page is gone when its device left after the ballots; the run then starts over
      // with a new snapshot.
      if (pMaster == nullptr) {
        m_eStep = kStep_TakeSnapshot;
        return;
      }
      // The size comes from another device, so it is checked before it decides how much memory the
      // snapshot takes.
      if (!NetSyncBlocks::IsDataSizeAllowed(pMaster->uDataSize)) {
        GameApp::Log(30, "NetSync", "the master's state of %u bytes is over the limit: the states stay as they are",
                     pMaster->uDataSize);
        EndRun();
        return;
      }
      m_uTransferSize = pMaster->uDataSize;
      // Each device takes on the master's size before it hashes, so that the block counts agree:
      // if the master has 2,500 bytes, each sends 3 checksums, whatever its own size was.
      m_Snapshot.Resize(m_uTransferSize);
      // Sets where the run goes on after the transfer. Update leaves this step alone until m_eSub
      // is kSub_None again.
      m_eStep = kStep_AfterTransfer;
      m_eSub = kSub_SendBuffHash;
      break;
    }
    case kStep_AfterTransfer:
      // The transfer also ends when the master leaves, perhaps with only some blocks written. Such
      // a mixed snapshot must not be restored, so a new one is taken.
      m_eStep = IsMemberDevice(m_uMaster) ? kStep_Restore : kStep_TakeSnapshot;
      break;
    case kStep_Restore:
      if (m_Hooks.pfnSetWaitMode != nullptr) m_Hooks.pfnSetWaitMode(CNetSync::kWait_Hold);
      m_Snapshot.Restore();
      m_eStep = kStep_AfterRestore;
      break;
    case kStep_AfterRestore:
      // The restore too may last several updates. The next snapshot has to wait for it, or it
      // would not show the restored state.
      if (m_Snapshot.IsBusy()) return;
      m_bRestored = true;
      GameApp::Log(20, "NetSync", "the repaired state is restored: the match goes on from the state compared");
      m_Dockets.clear();
      m_eStep = kStep_TakeSnapshot;
      break;
    case kStep_None:
      break;
  }
}

void NetSyncRepair::StepTransfer() {
  switch (m_eSub) {
    case kSub_SendBuffHash: {
      const std::vector<uint32_t> hashes = NetSyncBlocks::BlockHashes(m_Snapshot.GetData(), m_uTransferSize);
      std::vector<uint8_t> bytes(hashes.size() * 4);
      // Low byte first, the order in which AddDifferingBlocks reads the checksums back.
      for (size_t k = 0; k < hashes.size(); ++k)
        for (int i = 0; i < 4; ++i) bytes[4 * k + i] = static_cast<uint8_t>(hashes[k] >> (8 * i));
      m_Dockets.clear();
      QebPlatform::Docket page = NewPage(kForm_BuffHash);
      if (page.IsValid()) page.SetBuffer("Hash", ToBuffer(bytes.data(), static_cast<uint32_t>(bytes.size())));
      Send(page);
      m_eSub = kSub_CollectBuffHash;
      break;
    }
    case kSub_CollectBuffHash: {
      if (!Gather(kKind_BuffHash)) return;
      // Against this device's own checksums: a block is listed when any
      // device's differs, whichever device's page came first.
      const std::vector<uint32_t> mine = NetSyncBlocks::BlockHashes(m_Snapshot.GetData(), m_uTransferSize);
      m_Differing.clear();
      // The master sends from its own list, so that list has to cover the differences of all the
      // devices. A block that differs on two devices, say the one at 3,072, is listed and sent
      // once. On the other devices the list serves only the count and the label.
      for (const Docket& d : m_Dockets)
        if (!NetSyncBlocks::AddDifferingBlocks(mine, d.hashes.data(), static_cast<uint32_t>(d.hashes.size()),
                                               m_Differing))
          GameApp::Log(30, "NetSync", "a \"BuffHash\" of %zu bytes does not fit %u blocks and is skipped",
                       d.hashes.size(), static_cast<uint32_t>(mine.size()));
      m_DesyncLabel = NetSyncBlocks::DesyncLabel(static_cast<uint32_t>(m_Differing.size()));
      GameApp::Log(20, "NetSync", "the states differ in %u blocks: %s", static_cast<uint32_t>(m_Differing.size()),
                   m_DesyncLabel.c_str());
      if (m_Hooks.pfnReportDesyncs != nullptr) m_Hooks.pfnReportDesyncs(m_DesyncLabel.c_str());
      m_uNextBlock = 0;
      m_bStopSent = false;
      m_eSub = kSub_TransferBlocks;
      break;
    }
    case kSub_TransferBlocks: {
      // Without this check the devices would wait for a "BuffStop" that can no longer come.
      // StepRun sees the loss in kStep_AfterTransfer.
      if (!IsMemberDevice(m_uMaster)) {
        m_eSub = kSub_None;
        return;
      }
      if (m_Confab.IsSameDevice(m_Confab.GetSenderCode(), m_uMaster)) {
        // The confab refuses a page when a device's inbox is full: the rest
        // waits for the next update.
        for (uint32_t n = 0; m_uNextBlock < m_Differing.size() && n < kMaxBlocksPerUpdate; ++n) {
          const uint32_t uOffset = m_Differing[m_uNextBlock];
          // Listed offsets lie below the transfer size, so the subtraction cannot wrap. With 2,500
          // bytes, the block at 2,048 is 452 long.
          const uint32_t uLength = std::min(NetSyncBlocks::kBlockSize, m_uTransferSize - uOffset);
          QebPlatform::Docket page = m_Confab.CreateDocket(kForm_BuffData);
          // m_uNextBlock moves on only after a successful send, so a refused block is the first
          // one tried at the next update.
          if (!page.IsValid() || !page.SetUint32("Offs", uOffset) ||
              !page.SetBuffer("Data", ToBuffer(m_Snapshot.GetData() + uOffset, uLength)) || !m_Confab.Send(page))
            break;
          ++m_uNextBlock;
          ++m_uBlocksSent;
        }
        // The stop goes out after the last block and is tried again until a send succeeds. With no
        // differing blocks it goes out at once.
        if (m_uNextBlock == m_Differing.size() && !m_bStopSent) m_bStopSent = Send(m_Confab.CreateDocket(kForm_BuffStop));
      }
      // Blocks are taken before the stop is looked for: after the stop this sub-step is left and
      // TakeBlocks is not called again for this transfer.
      TakeBlocks();
      uint64_t uSender = 0;
      for (QebPlatform::Docket page = m_Confab.Receive(kForm_BuffStop, uSender); page.IsValid();
           page = m_Confab.Receive(kForm_BuffStop, uSender))
        if (m_Confab.IsSameDevice(uSender, m_uMaster)) m_eSub = kSub_None;
      break;
    }
    case kSub_None:
      break;
  }
}

void NetSyncRepair::TakeBlocks() {
  uint64_t uSender = 0;
  for (QebPlatform::Docket page = m_Confab.Receive(kForm_BuffData, uSender); page.IsValid();
       page = m_Confab.Receive(kForm_BuffData, uSender)) {
    uint32_t uOffset = 0;
    QebPlatform::DataBuffer buffer;
    const bool bRead = page.GetUint32("Offs", uOffset) && page.GetBuffer("Data", buffer);
    const QebPlatform::DataBuffer& bytes = buffer;
    // Only the master's blocks count, and the range is checked before Write because offset and
    // length come from the page. With 2,500 bytes, 452 bytes at 2,048 fit and 453 do not.
    if (!bRead || !m_Confab.IsSameDevice(uSender, m_uMaster) ||
        !NetSyncBlocks::IsBlockInside(uOffset, bytes.GetCount(), m_uTransferSize)) {
      GameApp::Log(30, "NetSync", "a \"BuffData\" block from device %llu is dropped",
                   static_cast<unsigned long long>(uSender));
      continue;
    }
    m_Snapshot.Write(uOffset, bytes.begin(), bytes.GetCount());
    ++m_uBlocksReceived;
  }
}
