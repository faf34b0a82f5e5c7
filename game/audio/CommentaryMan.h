// The commentary manager: the short lines shown on screen during a match.
//
// It picks a localised text for a comment kind (0..kNumKinds-1), choosing
// at random among the kind's numbered variants with the logical random
// generator, so that every machine of a network match and every replay
// shows the same line; and it keeps a four-entry queue of texts waiting to
// be shown, each with its display time, plus one priority message that
// jumps the queue. The in-game HUD consumes them (HasMessages, PopMessage,
// TakePriorityMessage).
//
// Objects inside the AI's simulations add nothing and get empty texts.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/XString.h"

inline constexpr GUID CLSID_CommentaryMan = {
    0xDF434F90, 0x7AB7, 0x4B82, {0xA5, 0x49, 0x6E, 0xBE, 0x2E, 0x7B, 0x04, 0xF5}};

struct CommentaryMessage {
  XString m_Text;
  float m_DisplayTime = 0.0f;
};

class CommentaryMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(CommentaryMan, XEntityClass)

 public:
  static constexpr uint32_t kQueueSize = 4;
  static constexpr uint32_t kNumKinds = 35;
  // Kinds the match flow uses.
  enum Kind : uint32_t {
    kKind_TurnStart = 0,
    kKind_ZarnKill1 = 4,
    kKind_ZarnKill10 = 13,
    kKind_CrateDrop = 14,
    kKind_WeaponsCrateDrop = 15,
    kKind_HealthDrop = 17,
    kKind_VehicleDrop = 18,
    kKind_DelayOver = 19,
    kKind_MinutesLeft = 20,
    kKind_SuddenDeath = 21,
    kKind_TeamCrafting = 24,
    kKind_ReplayComments = 26,
  };

  CommentaryMan();
  ~CommentaryMan() override;
  static CommentaryMan* GetInstance() { return c_pTheInstance; }

  // Empties the queue and reads "DefaultCommentaryDisplayTime".
  void Initialize() override;

  // The localised text of variant uChoice + 1 of a kind.
  XString GetComment(uint32_t uKind, uint32_t uChoice);
  // For a kind with one variant (reported otherwise; variant 1 all the same).
  XString GetFixedComment(uint32_t uKind);
  // A variant drawn from the logical random generator (no draw for a kind
  // with one variant).
  XString GetRandomComment(uint32_t uKind);
  static uint32_t GetNumVariants(uint32_t uKind);

  // Queues a text (flush empties the queue first); a full queue drops its
  // oldest text.
  void AddMessage(const XString& strText, bool bFlush);
  void AddTimedMessage(const XString& strText, float fDisplayTime, bool bFlush);
  void ShowPriorityMessage(const XString& strText, float fDisplayTime);

  bool HasMessages() const { return m_uCommQueueSize != 0; }
  uint32_t GetQueueSize() const { return m_uCommQueueSize; }
  CommentaryMessage PopMessage();
  bool HasPriorityMessage() const { return m_bPriorityPending; }
  CommentaryMessage TakePriorityMessage();
  float GetDefaultDisplayTime() const { return m_fDefaultDisplayTime; }

 private:
  static inline CommentaryMan* c_pTheInstance = nullptr;

  CommentaryMessage m_Queue[kQueueSize];
  CommentaryMessage m_Priority;
  uint32_t m_uCommQueueSize = 0;
  uint32_t m_uRead = 0;
  uint32_t m_uWrite = 0;
  float m_fDefaultDisplayTime = 2.0f;
  bool m_bPriorityPending = false;
};
