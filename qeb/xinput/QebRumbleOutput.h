// QebRumbleOutput: the pads' vibration.
//
// Game code starts rumbles: a strength for each motor (small: the light,
// high-frequency one; large: the heavy, low-frequency one; 0..255), for a
// time or until stopped, felt from a world position that fades them with
// the distance to the listener (the camera) between a drop-off start and
// end distance. Once a frame Update ages the timed ones, mixes what runs
// (the strongest of each motor, after the fade) and hands the mix to every
// attached game controller (IQebInputDevice::SetRumble, which our pads
// pass on to SDL), only when it changed; a mix of nothing stops the pads.
// With no pad attached it does nothing, and says so once in the log.
//
// Rumble is felt, never simulated: nothing here reaches the game's state.
// One thread (the game's logic thread).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class IQebInputDevice;

class QebRumbleOutput {
 public:
  static constexpr int32_t kNoRumble = -1;
  static constexpr uint32_t kMaxRumbles = 64;

  struct Request {
    float fX = 0.0f, fY = 0.0f;  // world position
    uint8_t uSmall = 0, uLarge = 0;
    float fDuration = 0.0f;  // seconds; 0 or less: until stopped
    float fDropoffStart = 0.0f, fDropoffEnd = 0.0f;
  };
  struct Mix {
    uint8_t uSmall = 0, uLarge = 0;
    bool operator==(const Mix&) const = default;
  };

  static QebRumbleOutput& Instance();

  // A handle, or kNoRumble when rumble is switched off, the request has
  // no strength, or kMaxRumbles run already.
  int32_t Start(const Request& request);
  // Moves a running rumble; false when it has ended (or never ran).
  bool Move(int32_t iHandle, float fX, float fY);
  void Stop(int32_t iHandle);
  void StopAll();
  // The player's vibration switch: off stops everything and refuses new
  // rumbles.
  void SetEnabled(bool bEnabled);
  bool IsEnabled() const { return m_bEnabled; }
  void SetListener(float fX, float fY);

  // The fade of a rumble at that distance from the listener: 1 up to the
  // drop-off start, 0 from the end on, linear between; without a drop-off
  // range (end not above start) 1 within the start distance (or
  // everywhere when the start is 0 too), else 0.
  static float Fade(float fDistance, float fDropoffStart, float fDropoffEnd);
  // What runs now as the listener feels it.
  Mix GetMix() const;
  uint32_t GetRunningCount() const;

  // Once a frame: ages the timed rumbles by fSeconds, then sets the game
  // controllers among the devices to the mix.
  void Update(float fSeconds, IQebInputDevice* const* ppDevices, unsigned uCount);

  // Where the one line about a missing pad goes (the program's log).
  void SetLogSink(std::function<void(const char*)> fnSink) { m_fnLog = std::move(fnSink); }
  // Forgets every rumble, the last mix sent and the log-once mark (a new
  // match or test).
  void Reset();

 private:
  struct Slot {
    Request request;
    float fLeft;  // seconds; < 0 until stopped
    uint32_t uSerial;
    bool bRunning;
  };
  QebRumbleOutput() = default;
  Slot* Find(int32_t iHandle);

  std::vector<Slot> m_Slots = std::vector<Slot>(kMaxRumbles);
  uint32_t m_uSerial = 0;
  float m_fListenerX = 0.0f, m_fListenerY = 0.0f;
  bool m_bEnabled = true;
  Mix m_Sent{};
  std::vector<IQebInputDevice*> m_SentTo;
  bool m_bLoggedNoPad = false;
  std::function<void(const char*)> m_fnLog;
};
