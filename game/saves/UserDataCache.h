// The local users whose data the game keeps active: human peeps (AI index
// -1) and computer players, in the order they were added, each with a count
// of the holders that lock it, and a count that locks the whole list.
// Misuse is reported and changes nothing. Logic thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/input/UserMan.h"

class UserDataCache {
 public:
  class User {
   public:
    User(PeepIndex uPeep, int32_t iAIIndex) : m_uPeep(uPeep), m_iAIIndex(iAIIndex) {}
    bool IsAI() const { return m_iAIIndex != -1; }
    int32_t GetAIIndex() const { return m_iAIIndex; }
    int32_t GetLocks() const { return m_Locks; }
    // Both report "!IsAI()" for a computer player.
    PeepIndex GetPeep() const;
    Sibling GetSibling() const;
    bool IsSame(PeepIndex uPeep, int32_t iAIIndex) const { return m_uPeep == uPeep && m_iAIIndex == iAIIndex; }

   private:
    friend class UserDataCache;
    PeepIndex m_uPeep;
    int32_t m_iAIIndex;
    int32_t m_Locks = 0;
  };

  static void AddUser(PeepIndex uPeep, int32_t iAIIndex);
  static void RemoveUser(PeepIndex uPeep, int32_t iAIIndex);
  static void RemoveAllUsers();
  static void LockGlobal();
  static void UnlockGlobal();
  static void LockUser(PeepIndex uPeep, int32_t iAIIndex);
  static void UnlockUser(PeepIndex uPeep, int32_t iAIIndex);
  static uint32_t GetAICount();
  static const std::vector<User>& GetUsers();
  static int32_t GetGlobalLock();
  // 1 to 16 characters, no blank (space or tab) at either end, no "%" and
  // no double quote.
  static bool IsValidName(const char* pszName);
};
