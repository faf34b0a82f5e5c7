// The UI input system: ten input users fed from the game's input channels.
// Least form: the users exist and can be paused, but no channel is read
// and no action reaches the UI.
#pragma once

#include <cstdint>

class cVI2_InputSystem {
 public:
  static constexpr int32_t kMaxUsers = 10;

  struct User {
    int32_t iIndex = -1;
    bool bFlagA = false;
    bool bFlagB = false;
    bool bPaused = false;
  };

  // Resets, then initialises the ten users (indices 0 to 9); says once that
  // it is a least form.
  bool Initialise();
  void Reset();
  // One logic tick of input: nothing to read in this form.
  bool Update() { return true; }
  bool IsInitialised() const { return m_bInitialised; }
  // Null outside 0 to 9.
  User* GetUser(int32_t iUser);

 private:
  User m_Users[kMaxUsers];
  bool m_bInitialised = false;
};
