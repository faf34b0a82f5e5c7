// One device's side of the state repair between turns.
//
// Every device takes a snapshot of its logical state and sends its summary
// ("SyncTest"); when the summaries of all member devices agree the run
// ends. Otherwise the devices elect a master ("Ballot"), compare sizes and
// data hashes ("DataSync") and block checksums ("BuffHash"), the master
// sends the differing blocks ("BuffData", then "BuffStop"), everybody
// restores the copied snapshot and the run checks again; a second mismatch
// ends it with the states as they are.
//
// A page's device is the device of the link it came on (the confab's
// sender mark), never what the page claims. A device of the session is a
// member; pages of other devices are dropped. Every size and offset a page
// carries is checked against the transfer before it is used.
//
// One object per device: the program keeps one for the match (CNetSync);
// tests run several side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/netplay/NetSyncVote.h"
#include "qeb/qebplatform/QebPlatformConfab.h"

class NetSyncRepair {
 public:
  // The state being compared and repaired.
  class Snapshot {
   public:
    virtual ~Snapshot() = default;
    // Asks for a capture (done at the end of the tick); IsBusy until then.
    virtual void Capture() = 0;
    virtual bool IsBusy() const = 0;
    virtual const uint8_t* GetData() const = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint32_t GetDataHash() const = 0;
    // Keeps the bytes below the new size.
    virtual void Resize(uint32_t uSize) = 0;
    virtual void Write(uint32_t uOffset, const uint8_t* pData, uint32_t uLength) = 0;
    // Asks for the state to be restored from the data (end of the tick).
    virtual void Restore() = 0;
  };
  // What the run changes beside itself: the clock's wait mode and the
  // network-wait indicator.
  struct Hooks {
    void (*pfnSetWaitMode)(int32_t iMode) = nullptr;
    void (*pfnBeginWait)(bool bImmediate) = nullptr;
    void (*pfnEndWait)(bool bForce) = nullptr;
    // The "Desyncs" report of a transfer, with its block label.
    void (*pfnReportDesyncs)(const char* pszLabel) = nullptr;
  };
  enum Step : int32_t {
    kStep_None = 0,
    kStep_TakeSnapshot,
    kStep_SendSyncTest,
    kStep_CollectSyncTest,
    kStep_Vote,
    kStep_CollectBallots,
    kStep_SendDataSync,
    kStep_CollectDataSync,
    kStep_PrepareReceive,
    kStep_AfterTransfer,
    kStep_Restore,
    kStep_AfterRestore,
  };
  enum SubStep : int32_t {
    kSub_None = 0,
    kSub_SendBuffHash,
    kSub_CollectBuffHash,
    kSub_TransferBlocks,
  };
  // The most blocks the master sends in one update.
  static constexpr uint32_t kMaxBlocksPerUpdate = 64;

  NetSyncRepair(Snapshot& snapshot, const Hooks& hooks) : m_Snapshot(snapshot), m_Hooks(hooks) {}

  void Start(const QebPlatform::Confab& confab, bool bAuthority);
  void Update();
  bool IsIdle() const { return m_eStep == kStep_None; }
  void Reset();

  Step GetStep() const { return m_eStep; }
  SubStep GetSubStep() const { return m_eSub; }
  uint32_t GetBribe() const { return m_uBribe; }
  uint64_t GetMaster() const { return m_uMaster; }
  uint32_t GetMismatches() const { return m_uMismatches; }
  uint32_t GetBallotsSent() const { return m_uBallotsSent; }
  uint32_t GetBlocksSent() const { return m_uBlocksSent; }
  uint32_t GetBlocksReceived() const { return m_uBlocksReceived; }
  const std::vector<uint32_t>& GetDifferingBlocks() const { return m_Differing; }
  // The label of the last desync's block count ("20_BlockGroup"); empty
  // before any.
  const std::string& GetDesyncLabel() const { return m_DesyncLabel; }

 private:
  // One gathered page: its device and the fields the steps read.
  struct Docket {
    uint64_t uDevice = 0;
    uint32_t uStateHash = 0;
    uint32_t uBribe = 0;
    uint64_t uElect = 0;
    uint32_t uDataSize = 0;
    uint32_t uDataHash = 0;
    std::vector<uint8_t> hashes;
  };
  enum Kind { kKind_SyncTest, kKind_Ballot, kKind_DataSync, kKind_BuffHash };

  // Takes the waiting pages of that kind into the dockets (one per device,
  // the newest kept) and answers whether every member's is here; ends the
  // run when fewer than two devices remain.
  bool Gather(Kind eKind);
  bool ReadDocket(Kind eKind, const QebPlatform::Docket& page, Docket& docket) const;
  uint32_t CountMemberDevices() const;
  bool IsMemberDevice(uint64_t uDevice) const;
  bool Send(QebPlatform::Docket page) const;
  QebPlatform::Docket NewPage(const char* pszForm) const;
  void EndRun();
  void StepRun();
  void StepTransfer();
  void TakeBlocks();

  Snapshot& m_Snapshot;
  Hooks m_Hooks;
  QebPlatform::Confab m_Confab;
  Step m_eStep = kStep_None;
  SubStep m_eSub = kSub_None;
  std::vector<Docket> m_Dockets;
  uint32_t m_uMismatches = 0;
  uint32_t m_uBribe = 6;
  uint64_t m_uMaster = 0;
  uint32_t m_uTransferSize = 0;
  std::vector<uint32_t> m_Differing;
  uint32_t m_uNextBlock = 0;
  bool m_bStopSent = false;
  uint32_t m_uBallotsSent = 0;
  uint32_t m_uBlocksSent = 0;
  uint32_t m_uBlocksReceived = 0;
  std::string m_DesyncLabel;
  // Whether this run restored a repaired state (its next comparison says
  // whether the repair held).
  bool m_bRestored = false;
};
