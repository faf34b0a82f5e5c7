/*
 * Polls game controllers and other joysticks through SDL and turns their raw readings into fixed
 * records. Start must succeed before devices can be found; after that, each Update refreshes SDL,
 * frees and fills the pad slots, and samples the pads, so pad queries return the last sample
 * rather than touching the hardware. Other joysticks are looked up by instance GUID and read
 * through a JoystickHandle, which compares fresh values with the last ones it reported. Handles
 * rely on Update to refresh SDL's data, and they share the system's mutex and started flag.
 */
#include "sys/input/SysJoystick.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "sys/base/SysClock.h"
#include "sys/input/SysInputResult.h"

namespace sys {
namespace {

// SDL limits one rumble request's length; a rumble that should last is
// renewed well before it runs out.
constexpr uint32_t kRumbleMillis = 0xFFFF;
// One request lasts 0xFFFF milliseconds, about 65.5 seconds. The renewal limit is compared with
// differences of ClockTicks, so it must stay in clock ticks and below the request's length.
constexpr int64_t kRumbleRenewTicks = 30 * kClockFrequency;

// Takes an SDL device index, not an instance id. A controller SDL has a mapping for but reports as
// another type fails here, and is therefore listed as a joystick.
bool IsPadDevice(int iDevice) {
  if (!SDL_IsGameController(iDevice)) return false;
  const SDL_GameControllerType type = SDL_GameControllerTypeForIndex(iDevice);
  return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE;
}

// Vendor 0x1234 and product 0x5678 give Data1 = 0x56781234. The fields not set here stay zero
// through the value initialisation.
GUID ProductGuid(uint16_t uVendor, uint16_t uProduct) {
  GUID g{};
  g.Data1 = (static_cast<uint32_t>(uProduct) << 16) | uVendor;
  // The last six bytes spell "PIDVID".
  const uint8_t tail[6] = {0x50, 0x49, 0x44, 0x56, 0x49, 0x44};
  for (int i = 0; i < 6; ++i) g.Data4[2 + i] = tail[i];
  return g;
}

// The joysticks (pads excluded) attached now, with their instance ids.
std::vector<std::pair<int, JoystickDesc>> ListJoysticks() {
  // The int in each pair is SDL's device index, which can shift when devices come or go. Use it
  // under the same lock, before the next SDL_JoystickUpdate, and do not store it.
  std::vector<std::pair<int, JoystickDesc>> list;
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    if (IsPadDevice(i)) continue;
    const SDL_JoystickGUID sdlGuid = SDL_JoystickGetDeviceGUID(i);
    uint8_t bytes[16];
    std::memcpy(bytes, sdlGuid.data, 16);
    uint8_t uOrdinal = 0;
    // Counts the equal devices already listed, so three identical sticks get ordinals 0, 1 and 2.
    for (const auto& [iOther, desc] : list) {
      const SDL_JoystickGUID other = SDL_JoystickGetDeviceGUID(iOther);
      if (std::memcmp(other.data, sdlGuid.data, 16) == 0) ++uOrdinal;
    }
    // Ordinal 0 leaves the GUID as SDL gave it; a second equal device whose last byte is 0x10 gets
    // 0x11. This keeps identical devices apart when Open searches by id.
    bytes[15] ^= uOrdinal;
    JoystickDesc desc{};
    desc.instance = GuidFromBytes(bytes);
    desc.uVendor = SDL_JoystickGetDeviceVendor(i);
    desc.uProduct = SDL_JoystickGetDeviceProduct(i);
    desc.product = ProductGuid(desc.uVendor, desc.uProduct);
    const char* pszName = SDL_JoystickNameForIndex(i);
    desc.sName = pszName ? pszName : "Joystick";
    list.emplace_back(i, std::move(desc));
  }
  return list;
}

// SDL's Y axes grow downwards, so SamplePad flips them. Negating -32768 gives 32768, which does
// not fit in 16 bits, hence the clamp to 32767.
int16_t NegateClamped(int16_t v) {
  return v == -32768 ? static_cast<int16_t>(32767) : static_cast<int16_t>(-v);
}

// Scales 0..32767 to 0..255; adding 16383, half the divisor, rounds to nearest. An input of 64
// gives 0, 65 gives 1 and 32767 gives 255.
uint8_t TriggerByte(int16_t v) {
  if (v <= 0) return 0;
  return static_cast<uint8_t>((static_cast<int32_t>(v) * 255 + 16383) / 32767);
}

}  // namespace

// One connected pad. Outside the anonymous namespace because Impl, which
// has external linkage, holds an array of them.
struct JoystickPadSlot {
  // Null marks the slot as empty. The slot owns the open controller, and ClosePad releases it.
  SDL_GameController* pController = nullptr;
  // SDL's instance id, by which Update recognises a pad that already has a slot and does not open
  // it twice.
  SDL_JoystickID id = -1;
  PadState state{};
  // The last requested motor levels. Update keeps renewing them while either is nonzero.
  uint16_t uRumbleLeft = 0, uRumbleRight = 0;
  int64_t iRumbleTicks = 0;
};

struct JoystickSystem::Impl {
  // Guards the slots and the SDL calls of both classes. Being recursive, it lets a thread that
  // already holds it enter another locking method.
  std::recursive_mutex mutex;
  bool bStarted = false;
  std::array<JoystickPadSlot, kPadSlots> slots;

  // Resets everything but the packet number, so the next pad in the slot continues the count
  // instead of repeating numbers a caller has seen. Clearing the rumble levels keeps that pad from
  // inheriting them. An empty slot may be passed.
  void ClosePad(JoystickPadSlot& slot) {
    if (slot.pController) SDL_GameControllerClose(slot.pController);
    const uint32_t uPacket = slot.state.uPacket;
    slot = JoystickPadSlot{};
    slot.state.uPacket = uPacket;
  }

  // Builds a complete new record and stores it only if an input differs from the last sample.
  // Needs an open controller in the slot.
  void SamplePad(JoystickPadSlot& slot) {
    SDL_GameController* c = slot.pController;
    PadState s{};
    struct ButtonBit {
      SDL_GameControllerButton button;
      uint16_t uBit;
    };
    static constexpr ButtonBit kBits[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, pad::kDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad::kDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad::kDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad::kDpadRight},
        {SDL_CONTROLLER_BUTTON_START, pad::kStart},
        {SDL_CONTROLLER_BUTTON_BACK, pad::kBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, pad::kLeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, pad::kRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, pad::kLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, pad::kRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, pad::kA},
        {SDL_CONTROLLER_BUTTON_B, pad::kB},
        {SDL_CONTROLLER_BUTTON_X, pad::kX},
        {SDL_CONTROLLER_BUTTON_Y, pad::kY},
    };
    for (const ButtonBit& b : kBits)
      if (SDL_GameControllerGetButton(c, b.button)) s.uButtons |= b.uBit;
    s.iThumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    s.iThumbLY = NegateClamped(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    s.iThumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    s.iThumbRY = NegateClamped(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    s.uLeftTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.uRightTrigger = TriggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // Taking over the old packet number first makes the comparison depend on the inputs alone.
    // Comparing bytes works because PadState's fields fill its 16 bytes without padding; a new
    // field must keep it so.
    s.uPacket = slot.state.uPacket;
    if (std::memcmp(&s, &slot.state, sizeof s) != 0) {
      // With packet 7 stored, a changed input publishes 8, while an identical sample leaves 7. The
      // counter wraps to 0, so callers should test for a different number, not a larger one.
      s.uPacket = slot.state.uPacket + 1;
      slot.state = s;
    }
  }
};

JoystickSystem::JoystickSystem() : m_pImpl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can destroy Impl only where its type is complete.
JoystickSystem::~JoystickSystem() = default;

// The instance is never deleted, so a JoystickHandle destroyed late in program exit can still lock
// the mutex.
JoystickSystem& JoystickSystem::Instance() {
  static JoystickSystem* s_pSystem = new JoystickSystem();  // lives until exit, like SDL itself
  return *s_pSystem;
}

// A failed start leaves bStarted false, so a later call tries again.
bool JoystickSystem::Start() {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  if (m_pImpl->bStarted) return true;
  // Set before initialisation so that they apply when the subsystem starts. The first stops SDL
  // from installing its own signal handlers; the second keeps input coming while no SDL window has
  // focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The game-controller subsystem brings up SDL's joystick subsystem too, so the plain joysticks
  // need no separate call.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  // Nobody drains SDL's event queue: the devices are read by polling.
  SDL_JoystickEventState(SDL_IGNORE);
  SDL_GameControllerEventState(SDL_IGNORE);
  m_pImpl->bStarted = true;
  return true;
}

// Pads are closed while SDL is still running, and the subsystem is shut down after that.
void JoystickSystem::Stop() {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  if (!m_pImpl->bStarted) return;
  for (JoystickPadSlot& slot : m_pImpl->slots) m_pImpl->ClosePad(slot);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  m_pImpl->bStarted = false;
}

bool JoystickSystem::IsStarted() const {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  return m_pImpl->bStarted;
}

// The order matters: detached pads are closed first so their slots can be refilled in the same
// call, and sampling comes last so a new pad already has a real state when Update returns.
void JoystickSystem::Update() {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  if (!m_pImpl->bStarted) return;
  SDL_JoystickUpdate();  // reads the devices and detects plugging

  for (JoystickPadSlot& slot : m_pImpl->slots)
    if (slot.pController && !SDL_GameControllerGetAttached(slot.pController)) m_pImpl->ClosePad(slot);

  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    if (!IsPadDevice(i)) continue;
    // Device indices move as devices come and go, while the instance id stays the same for as long
    // as the device is connected.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool bKnown = false;
    for (const JoystickPadSlot& slot : m_pImpl->slots) bKnown = bKnown || (slot.pController && slot.id == id);
    if (bKnown) continue;
    int iSlot = -1;
    const int iPlayer = SDL_JoystickGetDevicePlayerIndex(i);
    // A pad with player index 2 gets slot 2 if it is empty. If that is taken, or SDL gives no
    // index (-1), the loop below picks the lowest empty slot.
    if (iPlayer >= 0 && iPlayer < static_cast<int>(kPadSlots) && !m_pImpl->slots[iPlayer].pController)
      iSlot = iPlayer;
    for (int s = 0; iSlot < 0 && s < static_cast<int>(kPadSlots); ++s)
      if (!m_pImpl->slots[s].pController) iSlot = s;
    if (iSlot < 0) break;  // four pads in use: the others wait for a free slot
    SDL_GameController* pController = SDL_GameControllerOpen(i);
    // The slot stays empty after a failed open, so the next Update tries this pad again.
    if (!pController) continue;
    JoystickPadSlot& slot = m_pImpl->slots[iSlot];
    slot.pController = pController;
    slot.id = id;
  }

  const int64_t iNow = ClockTicks();
  for (JoystickPadSlot& slot : m_pImpl->slots) {
    if (!slot.pController) continue;
    m_pImpl->SamplePad(slot);
    // Two zero levels mean the motors are off and nothing needs renewing.
    if ((slot.uRumbleLeft || slot.uRumbleRight) && iNow - slot.iRumbleTicks > kRumbleRenewTicks) {
      SDL_GameControllerRumble(slot.pController, slot.uRumbleLeft, slot.uRumbleRight, kRumbleMillis);
      slot.iRumbleTicks = iNow;
    }
  }
}

// Drops the device indices because they go stale; pass a descriptor's instance GUID to
// JoystickHandle::Open instead. The list is empty while the system is stopped.
std::vector<JoystickDesc> JoystickSystem::EnumerateJoysticks() {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  std::vector<JoystickDesc> out;
  if (!m_pImpl->bStarted) return out;
  for (auto& entry : ListJoysticks()) out.push_back(std::move(entry.second));
  return out;
}

// Answers from the slots as the last Update left them, so a pad plugged in since then is not seen
// yet.
bool JoystickSystem::IsPadConnected(uint32_t uSlot) {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  return uSlot < kPadSlots && m_pImpl->slots[uSlot].pController != nullptr;
}

HRESULT JoystickSystem::GetPadState(uint32_t uSlot, PadState* pState) {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  // The slot range is checked before the array is indexed. On either failure code the caller's
  // record is left untouched.
  if (uSlot >= kPadSlots || !pState) return kInputFail;
  const JoystickPadSlot& slot = m_pImpl->slots[uSlot];
  if (!slot.pController) return kInputUnplugged;
  *pState = slot.state;
  return kInputOk;
}

HRESULT JoystickSystem::SetPadRumble(uint32_t uSlot, uint16_t uLeft, uint16_t uRight) {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  if (uSlot >= kPadSlots) return kInputFail;
  JoystickPadSlot& slot = m_pImpl->slots[uSlot];
  if (!slot.pController) return kInputUnplugged;
  // Recorded so Update can renew the request. Passing 0 for both stops the motors and ends the
  // renewal.
  slot.uRumbleLeft = uLeft;
  slot.uRumbleRight = uRight;
  slot.iRumbleTicks = ClockTicks();
  if (SDL_GameControllerRumble(slot.pController, uLeft, uRight, kRumbleMillis) != 0) return kInputUnsupported;
  return kInputOk;
}

bool JoystickSystem::GetPadIds(uint32_t uSlot, uint16_t* pVendor, uint16_t* pProduct) {
  std::lock_guard<std::recursive_mutex> lock(m_pImpl->mutex);
  // The range test must come first, since it guards the array access. For a bad or empty slot both
  // outputs are set to 0; either pointer may be null.
  const bool bHas = uSlot < kPadSlots && m_pImpl->slots[uSlot].pController;
  if (pVendor) *pVendor = bHas ? SDL_GameControllerGetVendor(m_pImpl->slots[uSlot].pController) : 0;
  if (pProduct) *pProduct = bHas ? SDL_GameControllerGetProduct(m_pImpl->slots[uSlot].pController) : 0;
  return bHas;
}

// ---------------------------------------------------------------------------

uint32_t HatAngleFromBits(uint8_t uBits) noexcept {
  // Diagonals are two SDL bits combined, such as up and right for 4500. The centred value 0 and
  // contradictory combinations such as up with down end in the default.
  switch (uBits) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return kHatCentred;
  }
}

JoystickHandle::~JoystickHandle() {
  std::lock_guard<std::recursive_mutex> lock(JoystickSystem::Instance().m_pImpl->mutex);
  // SDL is called only while the system is started, because Stop shuts down the subsystem that
  // owns the joystick.
  if (m_pJoystick && JoystickSystem::Instance().m_pImpl->bStarted) SDL_JoystickClose(m_pJoystick);
}

// Lists the devices afresh and opens the one whose GUID matches. Null can mean a stopped system,
// an absent device or a refused open.
std::unique_ptr<JoystickHandle> JoystickHandle::Open(const GUID& instance) {
  JoystickSystem& system = JoystickSystem::Instance();
  std::lock_guard<std::recursive_mutex> lock(system.m_pImpl->mutex);
  if (!system.m_pImpl->bStarted) return nullptr;
  for (auto& [iDevice, desc] : ListJoysticks()) {
    if (!(desc.instance == instance)) continue;
    SDL_Joystick* pJoystick = SDL_JoystickOpen(iDevice);
    if (!pJoystick) return nullptr;
    // Plain new is needed because the constructor is private and make_unique cannot reach it.
    std::unique_ptr<JoystickHandle> pHandle(new JoystickHandle());
    pHandle->m_pJoystick = pJoystick;
    pHandle->m_desc = desc;
    // SDL reports errors as negative counts; raising them to 0 first keeps -1 from turning into a
    // huge unsigned number. The upper cap fits the state arrays, so a device with 12 axes shows
    // its first 8.
    pHandle->m_uAxes = std::min<uint32_t>(kJoystickAxes, std::max(0, SDL_JoystickNumAxes(pJoystick)));
    pHandle->m_uButtons =
        std::min<uint32_t>(kJoystickButtons, std::max(0, SDL_JoystickNumButtons(pJoystick)));
    pHandle->m_uHats = std::min<uint32_t>(kJoystickHats, std::max(0, SDL_JoystickNumHats(pJoystick)));
    // Sets the base for Read, so the first Read returns changes since opening rather than every
    // control.
    pHandle->Sample(pHandle->m_reported);
    return pHandle;
  }
  return nullptr;
}

bool JoystickHandle::IsAttached() {
  JoystickSystem& system = JoystickSystem::Instance();
  std::lock_guard<std::recursive_mutex> lock(system.m_pImpl->mutex);
  if (!system.m_pImpl->bStarted) return false;
  if (m_pJoystick && SDL_JoystickGetAttached(m_pJoystick)) return true;
  for (auto& [iDevice, desc] : ListJoysticks()) {
    if (!(desc.instance == m_desc.instance)) continue;
    SDL_Joystick* pJoystick = SDL_JoystickOpen(iDevice);
    if (!pJoystick) return false;
    // The old joystick is closed only after the new one has opened, so a failed open leaves the
    // handle as it was. m_reported is kept, so the next Read reports differences from before the
    // unplugging.
    if (m_pJoystick) SDL_JoystickClose(m_pJoystick);
    m_pJoystick = pJoystick;
    return true;
  }
  return false;
}

bool JoystickHandle::HasRumble() const {
  std::lock_guard<std::recursive_mutex> lock(JoystickSystem::Instance().m_pImpl->mutex);
  return m_pJoystick && SDL_JoystickHasRumble(m_pJoystick);
}

// Needs no lock, as it reads only the axis count, which is fixed in Open.
void JoystickHandle::GetAxisRange(uint32_t uAxis, int32_t* pMin, int32_t* pMax) const {
  const bool bHas = uAxis < m_uAxes;
  if (pMin) *pMin = 0;
  if (pMax) *pMax = bHas ? 65535 : 0;
}

// The caller must hold the lock and have an open joystick. Every element is written, even for
// missing controls, because Read passes an uninitialised record and compares all of it. Axes shift
// by 32768: -32768 becomes 0, 0 becomes 32768 and 32767 becomes 65535.
void JoystickHandle::Sample(JoystickState& s) const {
  for (uint32_t k = 0; k < kJoystickAxes; ++k)
    s.aAxes[k] = k < m_uAxes
                     ? static_cast<uint32_t>(SDL_JoystickGetAxis(m_pJoystick, static_cast<int>(k)) + 32768)
                     : 32768u;
  for (uint32_t h = 0; h < kJoystickHats; ++h)
    s.aHats[h] =
        h < m_uHats ? HatAngleFromBits(SDL_JoystickGetHat(m_pJoystick, static_cast<int>(h))) : kHatCentred;
  for (uint32_t b = 0; b < kJoystickButtons; ++b)
    s.aButtons[b] = (b < m_uButtons && SDL_JoystickGetButton(m_pJoystick, static_cast<int>(b))) ? 0x80 : 0x00;
}

HRESULT JoystickHandle::GetState(JoystickState* pState) {
  std::lock_guard<std::recursive_mutex> lock(JoystickSystem::Instance().m_pImpl->mutex);
  if (!m_pJoystick || !SDL_JoystickGetAttached(m_pJoystick)) return kInputUnplugged;
  // Moves the base even when pState is null, so changes pending until now will not appear in the
  // next Read.
  Sample(m_reported);
  if (pState) *pState = m_reported;
  return kInputOk;
}

// Appends to out without clearing it. Only changes that are delivered update m_reported: with five
// changes and uMax 3, the other two still differ and come next time, unless they have gone back by
// then.
HRESULT JoystickHandle::Read(std::vector<JoystickElement>& out, uint32_t uMax) {
  std::lock_guard<std::recursive_mutex> lock(JoystickSystem::Instance().m_pImpl->mutex);
  if (!m_pJoystick || !SDL_JoystickGetAttached(m_pJoystick)) return kInputUnplugged;
  JoystickState now;
  Sample(now);
  uint32_t n = 0;
  for (uint32_t k = 0; k < kJoystickAxes && n < uMax; ++k) {
    if (now.aAxes[k] == m_reported.aAxes[k]) continue;
    m_reported.aAxes[k] = now.aAxes[k];
    // The offsets match byte positions inside JoystickState: axes fill 0..31, hats 32..47 and
    // buttons start at 48. Axis 2 is 8, hat 1 is 36 and button 5 is 53.
    out.push_back(JoystickElement{4 * k, now.aAxes[k]});
    ++n;
  }
  for (uint32_t h = 0; h < kJoystickHats && n < uMax; ++h) {
    if (now.aHats[h] == m_reported.aHats[h]) continue;
    m_reported.aHats[h] = now.aHats[h];
    out.push_back(JoystickElement{32 + 4 * h, now.aHats[h]});
    ++n;
  }
  for (uint32_t b = 0; b < kJoystickButtons && n < uMax; ++b) {
    if (now.aButtons[b] == m_reported.aButtons[b]) continue;
    m_reported.aButtons[b] = now.aButtons[b];
    out.push_back(JoystickElement{48 + b, now.aButtons[b]});
    ++n;
  }
  // JoystickSystem::Update renews only the pad slots, so a joystick's lasting rumble depends on
  // Read being called regularly; GetState does not renew it.
  if ((m_uRumbleLow || m_uRumbleHigh) && ClockTicks() - m_iRumbleTicks > kRumbleRenewTicks) {
    SDL_JoystickRumble(m_pJoystick, m_uRumbleLow, m_uRumbleHigh, kRumbleMillis);
    m_iRumbleTicks = ClockTicks();
  }
  return kInputOk;
}

HRESULT JoystickHandle::Rumble(uint16_t uLow, uint16_t uHigh) {
  std::lock_guard<std::recursive_mutex> lock(JoystickSystem::Instance().m_pImpl->mutex);
  if (!m_pJoystick) return kInputUnplugged;
  if (!SDL_JoystickHasRumble(m_pJoystick)) return kInputUnsupported;
  if (SDL_JoystickRumble(m_pJoystick, uLow, uHigh, kRumbleMillis) != 0) return kInputFail;
  // Stored only after SDL accepts the request, so a failed call leaves the earlier levels in place
  // for renewal.
  m_uRumbleLow = uLow;
  m_uRumbleHigh = uHigh;
  m_iRumbleTicks = ClockTicks();
  return kInputOk;
}

std::string JoystickHandle::GetObjectName(uint32_t uOffset) const {
  static const char* const kAxisNames[kJoystickAxes] = {"X Axis",     "Y Axis",     "Z Axis", "X Rotation",
                                                        "Y Rotation", "Z Rotation", "Slider", "Slider 2"};
  // Reverses the offsets Read produces: 12 is axis 3, "X Rotation", and 36 is "Hat 1". Axis and
  // hat offsets must be multiples of 4, so 13 yields an empty name, while buttons take one offset
  // each.
  if (uOffset < 32 && uOffset % 4 == 0) {
    const uint32_t k = uOffset / 4;
    return k < m_uAxes ? kAxisNames[k] : std::string();
  }
  if (uOffset >= 32 && uOffset < 48 && uOffset % 4 == 0) {
    const uint32_t h = (uOffset - 32) / 4;
    return h < m_uHats ? "Hat " + std::to_string(h) : std::string();
  }
  if (uOffset >= 48 && uOffset < 48 + kJoystickButtons) {
    const uint32_t b = uOffset - 48;
    return b < m_uButtons ? "Button " + std::to_string(b) : std::string();
  }
  return {};
}

}  // namespace sys
