// The achievement award queue: the program's one queue of the achievements
// awarded to its gamers. Awards are queued per gamer, sent in batches
// ("PortalAwardAchievements") through the portal, retried after the award
// retry delay until the service confirms them, and remembered, so that Has
// answers without a round trip. The achievements a gamer already holds are
// read once when the portal inserts the gamer ("PortalReadAchievements").
// The portal starts the queue when it opens, drives it from its update and
// stops it when it closes. Main thread only; no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformAwardChannel.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class AchievementQueue {
 public:
  enum ItemState : int32_t {
    kItem_Refused = 0,    // refused by the service: sent again
    kItem_Queued = 1,     // to be sent, or sent and not yet answered
    kItem_Confirmed = 2,  // held by the gamer
  };
  struct Item {
    XtsString name;
    uint32_t uCode = 0;  // the name's hash
    int32_t iState = kItem_Queued;
  };
  struct Entry {
    uint64_t uGamerCode = 0;
    std::vector<Item> items;  // in the order they became known
    ImplPtr<GopherImpl> award;
    ImplPtr<GopherImpl> read;
    float fNextSend = 0.0f;  // 0: no send is due
  };

  // The program's queue.
  static AchievementQueue& Get();

  // Keeps the channel (the portal) and empties the entries.
  void Start(AwardChannel* pChannel);
  // Forgets the channel and empties the entries, releasing their gophers.
  void Stop();
  // Stop, when the queue runs on this channel (a portal going away).
  void StopFor(const AwardChannel* pChannel);
  bool IsStartedOn(const AwardChannel* pChannel) const { return pChannel != nullptr && m_pChannel == pChannel; }

  void Award(uint64_t uGamerCode, const char* pszName);
  bool Has(uint64_t uGamerCode, const char* pszName) const;
  void ReadAchievements(uint64_t uGamerCode);
  // Every item back to queued; every entry is due now.
  void ResendAll();
  // The send step, then the award answers, then the read answers.
  void Update();

  const std::vector<Entry>& GetEntries() const { return m_Entries; }
  const Entry* FindEntry(uint64_t uGamerCode) const;

 private:
  Entry* Find(uint64_t uGamerCode);
  float Now() const { return m_pChannel ? m_pChannel->GetAwardTime() : QebGetTimeSeconds(); }
  void SendStep();
  void AwardAnswerStep();
  void ReadAnswerStep();

  AwardChannel* m_pChannel = nullptr;  // not owned: the portal stops the queue before it goes
  std::vector<Entry> m_Entries;
};

}  // namespace QebPlatform
