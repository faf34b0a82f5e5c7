// The two kinds of change flag through which a service tells the UI's data
// monitors that its data changed.
//
// XChangeFlag: a changed byte the service raises and an acknowledged byte
// that a reader sets when it reports the change. Every reader before the
// service's next update sees the change; that update clears both bytes of
// an acknowledged change (an unread change stays raised).
//
// XTakeFlag: one byte the service raises and the first reader takes
// (reads and clears in one step).
#pragma once

#include <cstdint>

struct XChangeFlag {
  uint8_t m_bChanged = 0;
  uint8_t m_bAcknowledged = 0;

  void Raise() { m_bChanged = 1; }
  bool IsChanged() const { return m_bChanged != 0; }
  // True while the change is raised; marks it acknowledged.
  bool Acknowledge() {
    if (m_bChanged == 0) return false;
    m_bAcknowledged = 1;
    return true;
  }
  // The owner's update: an acknowledged change is over.
  void Update() {
    if (m_bAcknowledged == 0) return;
    m_bChanged = 0;
    m_bAcknowledged = 0;
  }
  void Clear() { m_bChanged = m_bAcknowledged = 0; }
};

struct XTakeFlag {
  uint8_t m_bRaised = 0;

  void Raise() { m_bRaised = 1; }
  bool IsRaised() const { return m_bRaised != 0; }
  bool Take() {
    const bool bRaised = m_bRaised != 0;
    m_bRaised = 0;
    return bRaised;
  }
};
