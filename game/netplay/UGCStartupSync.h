// The workshop at start-up. With the store online, the subscribed items
// are listed once in the background and, when the list is complete, the
// downloaded levels the player is no longer subscribed to are removed
// (UGCManager::RemoveUnsubscribedLevels: package, folder and group). A
// list that fails removes nothing.
//
// The developer option "/WORKSHOPSYNC" runs the workshop update scene's
// whole sequence in the same place, without the front end: list, start
// every download an item needs, wait until all are finished, then remove
// the unsubscribed levels. Each step says what it did in one log line.
//
// Driven by Update on the logic tick, after UGCManager::Update applied the
// store's answers.
#pragma once

#include <cstdint>

class UGCManager;

class UGCStartupSync {
 public:
  enum State { kState_Idle, kState_Listing, kState_Downloading, kState_Done, kState_Failed };

  explicit UGCStartupSync(UGCManager& manager) : m_Manager(manager) {}

  // Lists the subscribed items (the manager's enumeration); with
  // bDownload, downloads what needs it before the removal.
  void Start(bool bDownload);
  void Update();
  State GetState() const { return m_eState; }

 private:
  void Finish();

  UGCManager& m_Manager;
  State m_eState = kState_Idle;
  bool m_bDownload = false;
};
