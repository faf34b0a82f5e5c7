// The UI input system. The front end reads no device itself: the game's
// user manager binds input channels to the actions of ten input users and
// feeds the channel values once per logic tick. A bound action turns its
// value into a pointer position, a wheel movement, or a digital press,
// hold and release; digital actions go to the navigation dispatcher and,
// when it does not consume them, are sent as input events to the focused
// item of the flow system's current scene. The update follows the pointer
// in UI units and feeds the flow system's drag tracker.
//
// A member of the 2-D system. Main thread only (the logic step).
#pragma once

#include <cstdint>

class cVI2_InputSystem;
class cVI2_InputUser;

enum : int32_t {
  VI2_INPUT_ACTION_NONE = 0,
  VI2_INPUT_ACTION_MAX = 30,
};
constexpr int32_t VI2_kMaxUsers = 10;

// One action of a user, bound to one channel.
class cVI2_InputAction {
 public:
  enum State : int32_t { kIdle = 0, kPressed = 1, kHeld = 2, kReleased = 3 };

  void Setup(cVI2_InputSystem* pParent, cVI2_InputUser* pUser, int32_t iType);
  // A value of the bound channel; ignored while disabled.
  void Process(float fValue);
  void UpdateDigital(bool bPressed);

  bool m_bDigital = false;
  cVI2_InputSystem* m_pParentSystem = nullptr;
  cVI2_InputUser* m_pUser = nullptr;
  int32_t m_State = kIdle;
  int32_t m_Type = 0;
  uint32_t m_Channel = 0;
  float m_Value = 0.0f;
  bool m_bDisabled = false;

 private:
  void ProcessAnalogue(float fValue);
  // Holds the input back as the current scene's pending commit when it
  // would leave the scene's locked group (it still runs as usual).
  void InterceptForCommit();
  void SendEvent(int32_t iEvent) const;
};

class cVI2_InputUser {
 public:
  static constexpr uint32_t kChannels = 111;

  // Once: clears the channel values and hands the actions their parent,
  // user and type.
  void Initialise(cVI2_InputSystem* pParent, int16_t iIndex);
  bool Bind(int32_t iAction, uint32_t uChannel, bool bDigital);
  // Channels of 111 or more are not kept (0 read back).
  void SetChannelValue(uint32_t uChannel, float fValue);
  float GetChannelValue(uint32_t uChannel) const;
  // The first action, by type, bound to the channel.
  cVI2_InputAction* FindActionByChannel(uint32_t uChannel);
  cVI2_InputAction& GetAction(int32_t iAction) { return m_Actions[iAction]; }
  const cVI2_InputAction& GetAction(int32_t iAction) const { return m_Actions[iAction]; }
  // Back to the constructed state (called by the system's Reset).
  void Reset(int16_t iIndex);

  bool m_bInitialised = false;
  cVI2_InputSystem* m_pParentSystem = nullptr;
  int16_t m_UserIndex = 0;
  int16_t m_ID = 0;
  float m_ChannelValues[kChannels] = {};
  cVI2_InputAction m_Actions[VI2_INPUT_ACTION_MAX];

 private:
  // The first action bound to each channel below kIndexedChannels, -1 for
  // none: the users' channels are fed many times a tick, and this finds
  // each one's action at once (kept by Bind, the only writer of a
  // binding). It reaches past the kept values: the game's channels run
  // beyond them, and every one is fed each tick.
  static constexpr uint32_t kIndexedChannels = 256;
  int8_t m_ActionOfChannel[kIndexedChannels];
  void IndexChannels();

 public:
  cVI2_InputUser() { IndexChannels(); }
};

class cVI2_InputSystem {
 public:
  static constexpr int32_t kMaxUsers = VI2_kMaxUsers;
  // Flags bits.
  static constexpr uint32_t kFlagPointerMoved = 1u << 0;
  static constexpr uint32_t kFlagWheel = 1u << 1;
  static constexpr uint32_t kFlagPrimaryHeld = 1u << 2;
  static constexpr uint32_t kFlagSecondaryHeld = 1u << 3;
  // Input sources.
  static constexpr uint32_t kSourceNormal = 0;
  static constexpr uint32_t kSourceCommit = 1;
  static constexpr uint32_t kSourceReplay = 2;

  cVI2_InputSystem() { Reset(); }

  // When not yet initialised: Reset, then the ten users; always true.
  bool Initialise();
  void Reset();
  bool IsInitialised() const { return m_bInitialised; }
  // False for a user index of 10 or more; other misuse is asserted.
  bool BindAction(uint32_t uUser, int32_t iAction, uint32_t uChannel, bool bDigital);
  bool BindActionAllUsers(int32_t iAction, uint32_t uChannel, bool bDigital);
  // Only while the 2-D system exists and is initialised; users other than
  // the active one (when one is set) are ignored.
  void FeedChannel(uint32_t uUser, uint32_t uChannel, float fValue);
  // Null for an index of 10 or more.
  cVI2_InputUser* GetUser(uint32_t uIndex) { return uIndex < kMaxUsers ? &m_Users[uIndex] : nullptr; }
  // One logic tick: the pointer in UI units, the primary button's edges and
  // the drag tracker.
  bool Update();
  void DisableAction(int32_t iAction);
  void EnableAction(int32_t iAction);
  void EnableAllActions();
  // Every action of every user back to idle: an input held now is
  // forgotten, and its release later reaches nothing.
  void ClearActionStates();

  // The game's channels for the actions, bound to every user.
  struct ChannelBinding {
    int32_t iAction;
    const char* pszChannel;
    bool bDigital;
  };
  static const ChannelBinding* GetChannelBindings(uint32_t& ruCount);
  // Binds each channel of the table that the look-up finds (a negative
  // answer: not found) to every user; answers how many were bound.
  int32_t BindChannels(int32_t (*pfnFindChannel)(const char* pszName));

  float GetPointerX() const { return m_PointerX; }
  float GetPointerY() const { return m_PointerY; }
  // The pointer in UI units (origin top left, y down).
  const float* GetPointerPosition() const { return m_Position; }
  const float* GetPointerDelta() const { return m_Delta; }
  uint32_t GetFlags() const { return m_Flags; }
  bool IsEnabled() const { return m_bEnabled; }
  int32_t GetActiveUser() const { return m_ActiveUser; }
  void SetActiveUser(int32_t iUser) { m_ActiveUser = iUser; }
  uint32_t GetInputSource() const { return m_InputSource; }
  void SetInputSource(uint32_t u) { m_InputSource = u; }

 private:
  friend class cVI2_InputAction;
  void SetEnabled(bool b) { m_bEnabled = b; }

  float m_PointerX = 0.0f;
  float m_PointerY = 0.0f;
  float m_Position[2] = {0.0f, 0.0f};
  float m_PrevPosition[2] = {0.0f, 0.0f};
  float m_Delta[2] = {0.0f, 0.0f};
  uint32_t m_Flags = 0;
  uint8_t m_Button = 0;
  uint8_t m_ButtonHeld = 0;
  uint8_t m_PrevButton = 0;
  bool m_bInitialised = false;
  bool m_bEnabled = true;
  cVI2_InputUser m_Users[kMaxUsers];
  int32_t m_ActiveUser = -1;
  uint32_t m_InputSource = kSourceNormal;
};
