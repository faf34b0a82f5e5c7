/*
 * Composes the active lighting effects into one frame for keyboard, mouse and mouse pad and hands
 * it to a lighting library loaded at run time. Additions and removals are queued and take effect
 * in Update, which first animates the running effects, then applies both queues, and repaints from
 * the background upwards only when something changed. The entry points sit in one process-wide
 * table, filled when the manager loads the library and emptied when Shutdown releases it, so
 * painting and sending test each device pointer before using it.
 */
#include "game/audio/ChromaMan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/lighting/SysLighting.h"

namespace {

using ChromaManInitFn = int32_t (*)();
using ChromaManDeviceEffectFn = int32_t (*)(int32_t, const void*, void*);

// The library's entry points, looked up once for the process and cleared
// when the library is released.
struct ChromaManEntryPoints {
  // Set only when every lookup succeeded. After a partial lookup it stays false while the pointers
  // that were found remain, and Shutdown can still use those to turn devices off.
  bool bLookedUp = false;
  void* pCreateEffect = nullptr;
  ChromaManDeviceEffectFn pfnKeyboard = nullptr;
  ChromaManDeviceEffectFn pfnMouse = nullptr;
  ChromaManDeviceEffectFn pfnHeadset = nullptr;
  ChromaManDeviceEffectFn pfnMousepad = nullptr;
  ChromaManDeviceEffectFn pfnKeypad = nullptr;
  void* pSetEffect = nullptr;
  void* pDeleteEffect = nullptr;
  void* pQueryDevice = nullptr;
};

ChromaManEntryPoints g_ChromaManEntryPoints;

ChromaManDeviceEffectFn ChromaManDeviceProc(sys::LightingLibrary* pLibrary, const char* pszName) {
  return reinterpret_cast<ChromaManDeviceEffectFn>(sys::GetLightingProc(pLibrary, pszName));
}

// Rounds halves up, as the gradient fills count their steps.
uint32_t ChromaManRound(float f) { return f <= 0.0f ? 0u : static_cast<uint32_t>(f + 0.5f); }
// Drops the fraction, so 2.6 gives 2 where ChromaManRound gives 3. Negative values are caught
// first because converting them to unsigned is undefined.
uint32_t ChromaManTrunc(float f) { return f <= 0.0f ? 0u : static_cast<uint32_t>(f); }

// Each channel falls in 0 to 254 and the top byte stays 0. Separate statements fix the order of
// the three draws, which a single expression would not.
uint32_t ChromaManRandomColour() {
  const uint32_t uBlue = QebGraphicalRandom() % 255u;
  const uint32_t uGreen = QebGraphicalRandom() % 255u;
  const uint32_t uRed = QebGraphicalRandom() % 255u;
  return uRed | (uGreen << 8) | (uBlue << 16);
}

struct ChromaManKeyName {
  const char* pszName;
  uint16_t uCode;
};

// Names must be upper case, because GetKeyCode raises its input to upper case before comparing. A
// code holds the row in its high byte and the column in its low byte: NUMPAD7, 0x0212, is row 2,
// column 18. Several names may share a code.
constexpr ChromaManKeyName kChromaManKeyNames[] = {
    {"ESCAPE", 0x0001}, {"F1", 0x0003}, {"F2", 0x0004}, {"F3", 0x0005}, {"F4", 0x0006}, {"F5", 0x0007},
    {"F6", 0x0008}, {"F7", 0x0009}, {"F8", 0x000A}, {"F9", 0x000B}, {"F10", 0x000C}, {"F11", 0x000D},
    {"F12", 0x000E}, {"PRINTSCREEN", 0x000F}, {"SCROLLLOCK", 0x0010}, {"PAUSE", 0x0011}, {"\xA5", 0x0015},
    {"|", 0x0015}, {"~", 0x0101}, {"1", 0x0102}, {"2", 0x0103}, {"3", 0x0104}, {"4", 0x0105}, {"5", 0x0106},
    {"6", 0x0107}, {"7", 0x0108}, {"8", 0x0109}, {"9", 0x010A}, {"0", 0x010B}, {"-", 0x010C}, {"=", 0x010D},
    {"BACKSPACE", 0x010E}, {"INSERT", 0x010F}, {"HOME", 0x0110}, {"PAGEUP", 0x0111}, {"NUMLOCK", 0x0112},
    {"NUMPADDIVIDE", 0x0113}, {"NUMPADMULTIPLY", 0x0114}, {"NUMPADMINUS", 0x0115}, {"TAB", 0x0201},
    {"Q", 0x0202}, {"W", 0x0203}, {"E", 0x0204}, {"R", 0x0205}, {"T", 0x0206}, {"Y", 0x0207}, {"U", 0x0208},
    {"I", 0x0209}, {"O", 0x020A}, {"P", 0x020B}, {"[", 0x020C}, {"]", 0x020D}, {"DELETE", 0x020F},
    {"END", 0x0210}, {"PAGEDOWN", 0x0211}, {"NUMPAD7", 0x0212}, {"NUMPAD8", 0x0213}, {"NUMPAD9", 0x0214},
    {"NUMPADPLUS", 0x0215}, {"CAPSLOCK", 0x0301}, {"A", 0x0302}, {"S", 0x0303}, {"D", 0x0304}, {"F", 0x0305},
    {"G", 0x0306}, {"H", 0x0307}, {"J", 0x0308}, {"K", 0x0309}, {"L", 0x030A}, {";", 0x030B}, {"'", 0x030C},
    {"@", 0x030C}, {"RETURN", 0x030E}, {"NUMPAD4", 0x0312}, {"NUMPAD5", 0x0313}, {"NUMPAD6", 0x0314},
    {"LSHIFT", 0x0401}, {"Z", 0x0403}, {"X", 0x0404}, {"C", 0x0405}, {"V", 0x0406}, {"B", 0x0407},
    {"N", 0x0408}, {"M", 0x0409}, {",", 0x040A}, {".", 0x040B}, {"/", 0x040C}, {"RSHIFT", 0x040E},
    {"UP", 0x0410}, {"NUMPAD1", 0x0412}, {"NUMPAD2", 0x0413}, {"NUMPAD3", 0x0414}, {"NUMPADENTER", 0x0415},
    {"LCTRL", 0x0501}, {"LWIN", 0x0502}, {"LATL", 0x0503}, {"SPACE", 0x0507}, {"RALT", 0x050B},
    {"MENU", 0x050D}, {"RCTRL", 0x050E}, {"LEFT", 0x050F}, {"DOWN", 0x0510}, {"RIGHT", 0x0511},
    {"NUMPAD0", 0x0513}, {"NUMPADPERIOD", 0x0514},
};

}  // namespace

// A constructor cannot return a failure, so the result is kept for Create to check through
// IsReady.
ChromaMan::ChromaMan() { m_bReady = LoadSDK(); }

ChromaMan::~ChromaMan() { Shutdown(); }

// Returns the existing manager, or builds one. When loading fails the result is null, because the
// deleted manager has reset c_pInstance by the time it is read again; a later call then makes a
// fresh attempt.
ChromaMan* ChromaMan::Create() {
  if (c_pInstance != nullptr) return c_pInstance;
  ChromaMan* pMan = new ChromaMan();
  c_pInstance = pMan;
  if (!pMan->IsReady()) delete pMan;  // its shutdown clears the pointer
  return c_pInstance;
}

// Deleting null does nothing, and the destructor resets c_pInstance through Shutdown, so Create
// can be called again afterwards.
void ChromaMan::Destroy() { delete c_pInstance; }

// On failure a library that did load stays in m_pLibrary; the destructor's Shutdown releases it.
bool ChromaMan::LoadSDK() {
  m_ActiveCount = m_PendingCount = m_RemovalCount = 0;
  if (m_pLibrary == nullptr) {
    m_pLibrary = sys::LoadLightingLibrary(kLibraryName);
    if (m_pLibrary == nullptr) return false;
  }
  ChromaManEntryPoints& e = g_ChromaManEntryPoints;
  // The table outlives a single call, so a filled one means Init has already succeeded and must
  // not run again here.
  if (e.bLookedUp) return true;
  // Init has to exist and return 0 before any other name is looked up.
  const auto pfnInit = reinterpret_cast<ChromaManInitFn>(sys::GetLightingProc(m_pLibrary, "Init"));
  if (pfnInit == nullptr || pfnInit() != 0) return false;
  e.pCreateEffect = sys::GetLightingProc(m_pLibrary, "CreateEffect");
  e.pfnKeyboard = ChromaManDeviceProc(m_pLibrary, "CreateKeyboardEffect");
  e.pfnMouse = ChromaManDeviceProc(m_pLibrary, "CreateMouseEffect");
  e.pfnHeadset = ChromaManDeviceProc(m_pLibrary, "CreateHeadsetEffect");
  e.pfnMousepad = ChromaManDeviceProc(m_pLibrary, "CreateMousepadEffect");
  e.pfnKeypad = ChromaManDeviceProc(m_pLibrary, "CreateKeypadEffect");
  e.pSetEffect = sys::GetLightingProc(m_pLibrary, "SetEffect");
  e.pDeleteEffect = sys::GetLightingProc(m_pLibrary, "DeleteEffect");
  e.pQueryDevice = sys::GetLightingProc(m_pLibrary, "QueryDevice");
  // One missing name makes the whole load fail, even if the device functions were all found.
  e.bLookedUp = e.pCreateEffect && e.pfnKeyboard && e.pfnMouse && e.pfnHeadset && e.pfnMousepad && e.pfnKeypad &&
                e.pSetEffect && e.pDeleteEffect && e.pQueryDevice;
  return e.bLookedUp;
}

// Gives -1 when nothing is active or pending, which makes the first id 0. Only the used part of
// each array counts. Once the highest id is gone its number is handed out again: with 0, 1 and 2
// in use, removing 2 makes the next id 2.
int32_t ChromaMan::HighestId() const {
  int32_t iHighest = -1;
  for (int32_t i = 0; i < m_ActiveCount; ++i) iHighest = std::max(iHighest, m_aActive[i].GetId());
  for (int32_t i = 0; i < m_PendingCount; ++i) iHighest = std::max(iHighest, m_aPending[i].GetId());
  return iHighest;
}

bool ChromaMan::IsActiveOrPending(int32_t iId) const {
  for (int32_t i = 0; i < m_ActiveCount; ++i)
    if (m_aActive[i].GetId() == iId) return true;
  for (int32_t i = 0; i < m_PendingCount; ++i)
    if (m_aPending[i].GetId() == iId) return true;
  return false;
}

// Each device gets a separate effect with its own id and its own pending slot; the three ids are
// not passed back.
void ChromaMan::AddEffectToEveryDevice(const ChromaEffectData& description) {
  AddEffect(ChromaEffect(description, ChromaKeyboardArrayData(0, kKeyboardRows, 0, kKeyboardColumns)));
  AddEffect(ChromaEffect(description, ChromaMouseLEDData(0, kMouseLEDs)));
  AddEffect(ChromaEffect(description, ChromaMouseMatStripData(0, kMouseMatLEDs)));
}

// Only queues the effect: it is first painted by the next Update, though its id already works with
// FindEffect and RemoveEffect. A full queue gives -1.
int32_t ChromaMan::AddEffect(const ChromaEffect& effect) {
  if (m_PendingCount >= kMaxEffects) return -1;
  // Worked out before the count grows, so the id left in the new slot is not taken into account.
  const int32_t iId = HighestId() + 1;
  ChromaEffect& slot = m_aPending[m_PendingCount++];
  slot.CopyFrom(effect);
  // Must follow CopyFrom, so that the new id replaces whatever the slot held after the copy.
  slot.SetId(iId);
  m_bDirty = true;
  return iId;
}

// Only notes the id; the effect stays in its slot until Update reaches its removal step. That lets
// Update call this while walking the active array without entries shifting under the loop. Unknown
// ids, repeated ids and a full list are ignored.
void ChromaMan::RemoveEffect(int32_t iId) {
  if (m_RemovalCount >= kMaxEffects) return;
  if (!IsActiveOrPending(iId)) return;
  for (int32_t i = 0; i < m_RemovalCount; ++i)
    if (m_aRemovals[i] == iId) return;
  m_aRemovals[m_RemovalCount++] = iId;
  m_bDirty = true;
}

// The pointer refers to an array slot, not to a lasting object. Update moves effects between
// slots, so look the id up again after each Update instead of keeping the pointer.
ChromaEffect* ChromaMan::FindEffect(int32_t iId) {
  for (int32_t i = 0; i < m_ActiveCount; ++i)
    if (m_aActive[i].GetId() == iId) return &m_aActive[i];
  for (int32_t i = 0; i < m_PendingCount; ++i)
    if (m_aPending[i].GetId() == iId) return &m_aPending[i];
  return nullptr;
}

void ChromaMan::SetBackgroundColour(uint32_t uColour) {
  // Takes effect at the next Update; the dirty mark forces a repaint even when no effect is
  // active.
  m_BackgroundColour = uColour;
  m_bDirty = true;
}

void ChromaMan::ResetBackgroundColour() { SetBackgroundColour(0); }

void ChromaMan::Update(float fElapsed) {
  // 1. Animate: random colours renew on their interval; a flash that
  //    stopped moving goes away.
  bool bRepaint = false;
  for (int32_t i = 0; i < m_ActiveCount; ++i) {
    ChromaEffect& effect = m_aActive[i];
    ChromaEffectData* pDescription = effect.GetDescription();
    // Only effects in state 1 are animated here, and the same test decides below whether they are
    // painted.
    if (effect.GetState() != 1 || pDescription == nullptr) continue;
    if (pDescription->GetKind() == ChromaEffectData::kRandomColors) {
      auto* pRandom = static_cast<ChromaRandomColorsData*>(pDescription);
      if (pRandom->m_Interval >= 0.0f) {
        pRandom->m_Timer += fElapsed;
        // Expiry only requests a repaint; PaintRandom draws the colours. With an interval of 0.5
        // and steps of 0.2 the timer reads 0.2, 0.4, 0.6 and fires on the third step. It restarts
        // from 0, so the extra 0.1 is not carried over.
        if (pRandom->m_Timer > pRandom->m_Interval) {
          pRandom->m_Timer = 0.0f;
          bRepaint = true;
        }
      }
    } else if (pDescription->GetKind() == ChromaEffectData::kColorFlash) {
      // A flash that did not move is queued for removal, and the removal step later in this same
      // call takes it out, so it is missing from the frame painted below.
      if (static_cast<ChromaColorFlashData*>(pDescription)->Animate(fElapsed))
        bRepaint = true;
      else
        RemoveEffect(effect.GetId());
    }
  }
  // 2. Pending effects become active while fewer than 49 are; the rest are
  //    dropped.
  for (int32_t i = 0; i < m_PendingCount; ++i) {
    // An id that is already active is not added a second time.
    bool bKnown = false;
    for (int32_t j = 0; j < m_ActiveCount && !bKnown; ++j) bKnown = m_aActive[j].GetId() == m_aPending[i].GetId();
    if (m_ActiveCount + 1 < kMaxEffects && !bKnown) {
      m_aActive[m_ActiveCount++].CopyFrom(m_aPending[i]);
      m_bDirty = true;
    }
  }
  // The whole queue is emptied, including effects that found no room, so the id AddEffect gave for
  // a dropped one no longer finds anything.
  for (int32_t i = 0; i < m_PendingCount; ++i) m_aPending[i].Clear();
  m_PendingCount = 0;
  // 3. Removals, keeping the order of the rest.
  for (int32_t r = 0; r < m_RemovalCount; ++r) {
    // Only the active array is searched, so this has to come after the pending effects have moved
    // in. An effect added and removed between two updates is thus activated and taken out again
    // before painting; in the other order its removal would be lost.
    for (int32_t i = 0; i < m_ActiveCount; ++i) {
      if (m_aActive[i].GetId() != m_aRemovals[r]) continue;
      // Closing the gap by shifting keeps slot order, which decides what lies on top within a
      // layer. With ids 0, 1, 2, removing 1 copies 2 into slot 1 and clears slot 2.
      for (int32_t j = i; j + 1 < m_ActiveCount; ++j) m_aActive[j].CopyFrom(m_aActive[j + 1]);
      m_aActive[--m_ActiveCount].Clear();
      m_bDirty = true;
      break;
    }
  }
  m_RemovalCount = 0;
  // Without a change nothing is painted or sent, and the buffers keep the last frame.
  if (!m_bDirty && !bRepaint) return;
  // 5. The background, for the devices the library drives.
  const ChromaManEntryPoints& e = g_ChromaManEntryPoints;
  if (e.pfnKeyboard != nullptr)
    for (uint32_t r = 0; r < kKeyboardRows; ++r)
      for (uint32_t c = 0; c < kKeyboardColumns; ++c) {
        // Resetting the full grid is what wipes out effects that have ended or shrunk since the
        // last frame; painting itself only ever adds on top.
        m_Keyboard.aColours[r][c] = m_BackgroundColour;
        m_Keyboard.aKeys[r][c] = m_BackgroundColour + kKeyLit;
      }
  if (e.pfnMouse != nullptr)
    for (uint32_t& uLed : m_aMouse) uLed = m_BackgroundColour;
  if (e.pfnMousepad != nullptr)
    for (uint32_t& uLed : m_aMouseMat) uLed = m_BackgroundColour;
  // 6. Layer by layer, in slot order.
  for (int32_t iLayer = 0; iLayer < ChromaEffectData::kLayerCount; ++iLayer)
    for (int32_t i = 0; i < m_ActiveCount; ++i) {
      // Later paint overwrites earlier paint, so a higher layer wins, and within one layer the
      // effect in the later slot wins. An effect whose layer is outside 0 to 8 matches no pass and
      // is not painted.
      const ChromaEffect& effect = m_aActive[i];
      if (effect.GetState() == 1 && effect.GetDescription() != nullptr &&
          effect.GetDescription()->GetLayer() == iLayer)
        Paint(effect);
    }
  // 7.
  Send();
  // Cleared only after sending, since activating and removing effects above also set it.
  m_bDirty = false;
}

// The casts rely on the kind, which each description class fixes in its constructor. An effect
// without a target paints nothing.
void ChromaMan::Paint(const ChromaEffect& effect) {
  const ChromaEffectData& description = *effect.GetDescription();
  const ChromaHardwareData* pTarget = effect.GetTarget();
  if (pTarget == nullptr) return;
  switch (description.GetKind()) {
    case ChromaEffectData::kSolidColor:
      PaintSolid(*pTarget, static_cast<const ChromaSolidColorData&>(description).GetColour());
      break;
    case ChromaEffectData::kColorFill:
    case ChromaEffectData::kGradientFill:
      PaintFill(*pTarget, description);
      break;
    case ChromaEffectData::kRandomColors:
      PaintRandom(*pTarget);
      break;
    case ChromaEffectData::kColorFlash:
      // A flash is painted like a solid colour, using the colour it holds after the Animate step
      // earlier in Update.
      PaintSolid(*pTarget, static_cast<const ChromaColorFlashData&>(description).GetCurrentColour());
      break;
    default:
      break;
  }
}

namespace {

// Calls paint(led) for the LEDs of the mouse's strips, 10 down to 4 on the
// left and 17 down to 11 on the right.
template <typename Paint>
void ChromaManMouseStrip(const ChromaMouseStripData& strip, Paint paint) {
  // Any nonzero value switches a strip on. Each strip has seven LEDs, the same count PaintFill
  // uses for its extent.
  if (strip.m_Left != 0)
    for (int32_t iLed = 10; iLed >= 4; --iLed) paint(static_cast<uint32_t>(iLed));
  if (strip.m_Right != 0)
    for (int32_t iLed = 17; iLed >= 11; --iLed) paint(static_cast<uint32_t>(iLed));
}

// Guards the grid arrays against codes that would index past them: 0x0513 is row 5, column 19,
// while kNoKey would be row 255.
bool ChromaManKeyInGrid(uint16_t uCode) {
  return (uCode >> 8) < ChromaMan::kKeyboardRows && (uCode & 0xFFu) < ChromaMan::kKeyboardColumns;
}

// Every entry a target covers, in its order: keyboard keys (the listed
// ones, or a rectangle of the grid), mouse LEDs, mouse-pad LEDs. A listed
// key outside the grid is passed to onBadKey instead.
template <typename OnKey, typename OnMouse, typename OnPad, typename OnBadKey>
void ChromaManVisitEntries(const ChromaHardwareData& target, OnKey onKey, OnMouse onMouse, OnPad onPad,
                           OnBadKey onBadKey) {
  // Solid and random painting share this walk and differ only in their callbacks. The flag given
  // to onMouse is true for an LED range and false for the strips, which lets PaintSolid add the
  // lit mark to one and not the other.
  switch (target.GetKind()) {
    case ChromaHardwareData::kKeyboardKeys: {
      const auto& keys = static_cast<const ChromaKeyboardKeyData&>(target);
      for (uint32_t i = 0; i < keys.GetCount(); ++i) {
        const uint16_t uCode = keys.GetKey(i);
        if (uCode == ChromaKeyboardKeyData::kNoKey || !ChromaManKeyInGrid(uCode))
          onBadKey();
        else
          onKey(uCode >> 8, uCode & 0xFFu);
      }
      break;
    }
    case ChromaHardwareData::kKeyboardArray: {
      const auto& rect = static_cast<const ChromaKeyboardArrayData&>(target);
      // The constructor limits the rectangle to the grid, and an empty one makes no calls.
      for (uint32_t r = rect.m_FirstRow; r < rect.m_EndRow; ++r)
        for (uint32_t c = rect.m_FirstColumn; c < rect.m_EndColumn; ++c) onKey(r, c);
      break;
    }
    case ChromaHardwareData::kMouseStrip:
      ChromaManMouseStrip(static_cast<const ChromaMouseStripData&>(target),
                          [&](uint32_t uLed) { onMouse(uLed, false); });
      break;
    case ChromaHardwareData::kMouseLEDs: {
      const auto& leds = static_cast<const ChromaMouseLEDData&>(target);
      for (uint32_t i = leds.m_First; i < leds.m_End; ++i) onMouse(i, true);
      break;
    }
    case ChromaHardwareData::kMouseMatStrip: {
      // Stored as given: keep to the pad's LEDs.
      const auto& strip = static_cast<const ChromaMouseMatStripData&>(target);
      // A strip stored as -3 to 20 is visited as 0 to 14.
      for (int32_t i = std::max(strip.m_First, 0); i < std::min(strip.m_End, ChromaMouseMatStripData::kLEDs); ++i)
        onPad(static_cast<uint32_t>(i));
      break;
    }
    default:
      break;
  }
}

}  // namespace

// A solid colour lights keys and the mouse's LED range (the lit mark);
// the mouse strips and the pad take the bare colour.
void ChromaMan::PaintSolid(const ChromaHardwareData& target, uint32_t uColour) {
  // For keys only aKeys changes; aColours keeps what was there. A listed key outside the grid
  // raises the assertion and is not written.
  ChromaManVisitEntries(
      target, [&](uint32_t r, uint32_t c) { m_Keyboard.aKeys[r][c] = uColour | kKeyLit; },
      [&](uint32_t uLed, bool bLedRange) { m_aMouse[uLed] = bLedRange ? uColour | kKeyLit : uColour; },
      [&](uint32_t uLed) { m_aMouseMat[uLed] = uColour; },
      [] { QEB_ASSERT(!"ERROR: UNHANDLED KEY CODE!!!"); });
}

void ChromaMan::PaintFill(const ChromaHardwareData& target, const ChromaEffectData& description) {
  // Both fill kinds are reduced to the same four values, so the device cases below need to tell
  // them apart only in how they count steps and pick colours.
  const bool bGradient = description.GetKind() == ChromaEffectData::kGradientFill;
  uint32_t uStart = 0;
  uint32_t uEnd = 0;
  float fFraction = 0.0f;
  int32_t iDirection = 0;
  if (bGradient) {
    const auto& gradient = static_cast<const ChromaGradientFillData&>(description);
    uStart = gradient.m_StartColour;
    uEnd = gradient.m_EndColour;
    fFraction = gradient.m_Fraction;
    iDirection = gradient.m_Direction;
  } else {
    const auto& fill = static_cast<const ChromaColorFillData&>(description);
    uStart = uEnd = fill.m_Colour;
    fFraction = fill.m_Fraction;
    iDirection = fill.m_Direction;
  }
  // The colour of step s of extent steps.
  auto Colour = [&](uint32_t uStep, uint32_t uExtent) {
    // The zero test avoids dividing by zero. The blend depends on the full extent and not on the
    // filled part, so a growing fraction uncovers more of a fixed gradient instead of stretching
    // it. Over 22 columns the last step is 21/22, just short of the end colour.
    if (!bGradient || uExtent == 0) return uStart;
    return ChromaBlendColour(uStart, uEnd, static_cast<float>(uStep) / static_cast<float>(uExtent));
  };
  // With 22 columns and a fraction of 0.25 the product is 5.5: a plain fill paints 5 columns, a
  // gradient 6.
  auto Count = [&](float f) { return bGradient ? ChromaManRound(f) : ChromaManTrunc(f); };
  switch (target.GetKind()) {
    case ChromaHardwareData::kKeyboardArray: {
      const auto& rect = static_cast<const ChromaKeyboardArrayData&>(target);
      const bool bRows = iDirection == 3 || iDirection == 4;
      // Directions other than 1 to 4 paint nothing on the keyboard.
      if (!bRows && iDirection != 1 && iDirection != 2) break;
      const uint32_t uExtent = bRows ? rect.m_EndRow - rect.m_FirstRow : rect.m_EndColumn - rect.m_FirstColumn;
      // The limit keeps a fraction above 1 inside the rectangle; a negative fraction counts as 0
      // steps.
      const uint32_t uCount = std::min(Count(static_cast<float>(uExtent) * fFraction), uExtent);
      for (uint32_t s = 0; s < uCount; ++s) {
        const uint32_t uColour = Colour(s, uExtent);
        if (bRows) {
          // Step 0 is the edge the fill starts from. Upwards from an exclusive end of 6, steps 0,
          // 1, 2 are rows 5, 4, 3.
          const uint32_t r = iDirection == 3 ? rect.m_FirstRow + s : rect.m_EndRow - 1 - s;
          for (uint32_t c = rect.m_FirstColumn; c < rect.m_EndColumn; ++c) {
            m_Keyboard.aColours[r][c] = uColour;
            m_Keyboard.aKeys[r][c] = uColour | kKeyLit;
          }
        } else {
          const uint32_t c = iDirection == 1 ? rect.m_FirstColumn + s : rect.m_EndColumn - 1 - s;
          for (uint32_t r = rect.m_FirstRow; r < rect.m_EndRow; ++r) {
            m_Keyboard.aColours[r][c] = uColour;
            m_Keyboard.aKeys[r][c] = uColour | kKeyLit;
          }
        }
      }
      break;
    }
    case ChromaHardwareData::kMouseStrip: {
      const auto& strip = static_cast<const ChromaMouseStripData&>(target);
      // The strips fill only along directions 3 and 4; column directions leave them untouched.
      if (iDirection != 3 && iDirection != 4) break;
      // Half of seven is 3.5, giving 3 LEDs for a plain fill and 4 for a gradient.
      const uint32_t uCount = std::min(Count(fFraction * 7.0f), 7u);
      for (uint32_t i = 0; i < uCount; ++i) {
        const uint32_t uColour = Colour(i, 7);
        // Direction 4 starts at LED 10 and works down to 4; direction 3 starts at 4 and works up.
        if (strip.m_Left != 0) m_aMouse[iDirection == 4 ? 10 - i : 4 + i] = uColour;
        if (strip.m_Right != 0) m_aMouse[iDirection == 4 ? 17 - i : 11 + i] = uColour;
      }
      break;
    }
    case ChromaHardwareData::kMouseLEDs: {
      const auto& leds = static_cast<const ChromaMouseLEDData&>(target);
      const uint32_t uExtent = leds.m_End - leds.m_First;
      const uint32_t uCount = std::min(Count(static_cast<float>(uExtent) * fFraction), uExtent);
      // No direction is refused here: 4 and 1 run up from the first LED, all others run down from
      // the last. For LEDs 0 to 30 at a fraction of 0.5, direction 2 covers 29 down to 15.
      for (uint32_t i = 0; i < uCount; ++i)
        m_aMouse[iDirection == 4 || iDirection == 1 ? leds.m_First + i : leds.m_End - 1 - i] = Colour(i, uExtent);
      break;
    }
    case ChromaHardwareData::kMouseMatStrip: {
      const auto& strip = static_cast<const ChromaMouseMatStripData&>(target);
      if (iDirection != 1 && iDirection != 2) break;
      // The ends are stored unchecked, so the difference is taken in 64 bits, where it cannot
      // overflow.
      const int64_t iExtent = static_cast<int64_t>(strip.m_End) - strip.m_First;
      // The plain fill runs while i < end * fraction - first; the gradient
      // counts round((end - first) * fraction) steps.
      const float fLimit = bGradient ? static_cast<float>(ChromaManRound(static_cast<float>(iExtent) * fFraction))
                                     : static_cast<float>(strip.m_End) * fFraction - static_cast<float>(strip.m_First);
      // For first 5, end 15 and fraction 0.5, a plain fill has the limit 7.5 - 5 = 2.5 and runs 3
      // steps, while a gradient runs 5. The second condition bounds the loop however large the
      // limit is.
      for (int32_t i = 0; static_cast<float>(i) < fLimit && i < ChromaMouseMatStripData::kLEDs; ++i) {
        const int64_t iLed = iDirection == 1 ? static_cast<int64_t>(strip.m_End) - 1 - i
                                             : static_cast<int64_t>(strip.m_First) + i;
        // A step that falls off the pad is skipped but still counted, so the LEDs that do exist
        // keep their place and their gradient colour.
        if (iLed < 0 || iLed >= ChromaMouseMatStripData::kLEDs) continue;
        // A reversed or empty strip passes an extent of 0, for which Colour returns the start
        // colour.
        m_aMouseMat[iLed] = Colour(static_cast<uint32_t>(i), iExtent > 0 ? static_cast<uint32_t>(iExtent) : 0u);
      }
      break;
    }
    default:  // key lists are not filled
      break;
  }
}

// Each entry takes a new random colour; keys carry the lit mark, LEDs not.
void ChromaMan::PaintRandom(const ChromaHardwareData& target) {
  // The colours are kept only in the frame buffers, so each call draws a new set. Keys outside the
  // grid are passed over without an assertion.
  ChromaManVisitEntries(
      target, [&](uint32_t r, uint32_t c) { m_Keyboard.aKeys[r][c] = ChromaManRandomColour() + kKeyLit; },
      [&](uint32_t uLed, bool) { m_aMouse[uLed] = ChromaManRandomColour(); },
      [&](uint32_t uLed) { m_aMouseMat[uLed] = ChromaManRandomColour(); }, [] {});
}

// Hands over whole buffers, not just the changed entries. A result other than 0 goes to the
// assertion alone; nothing is returned to Update.
void ChromaMan::Send() {
  const ChromaManEntryPoints& e = g_ChromaManEntryPoints;
  if (e.pfnKeyboard != nullptr) {
    const int32_t Result = e.pfnKeyboard(8, &m_Keyboard, nullptr);
    QEB_ASSERT(Result == 0L);
  }
  if (e.pfnMouse != nullptr) {
    const int32_t Result = e.pfnMouse(3, m_aMouse, nullptr);
    QEB_ASSERT(Result == 0L);
  }
  if (e.pfnMousepad != nullptr) {
    const int32_t Result = e.pfnMousepad(2, m_aMouseMat, nullptr);
    QEB_ASSERT(Result == 0L);
  }
}

int32_t ChromaMan::TurnOffDevice(int32_t iDevice) {
  const ChromaManEntryPoints& e = g_ChromaManEntryPoints;
  // A device without an entry point counts as done and gives 0, which is what lets Shutdown call
  // this after a failed load.
  auto Off = [](ChromaManDeviceEffectFn pfn) { return pfn != nullptr ? pfn(0, nullptr, nullptr) : 0; };
  switch (iDevice) {
    case 1:
      return Off(e.pfnKeyboard);
    case 2:
      return Off(e.pfnMousepad);
    case 3:
      return Off(e.pfnMouse);
    case 4:
      return Off(e.pfnHeadset);
    case 5:
      return Off(e.pfnKeypad);
    case 0: {
      int32_t iResult = 0;
      // All five are tried whatever the earlier ones returned; the result is that of the keypad,
      // the last in the list.
      for (ChromaManDeviceEffectFn pfn : {e.pfnKeyboard, e.pfnMousepad, e.pfnMouse, e.pfnHeadset, e.pfnKeypad})
        iResult = Off(pfn);
      return iResult;
    }
    default:
      return 0;
  }
}

void ChromaMan::Shutdown() {
  // Goes over all slots, not only the counted ones, so unused slots are cleared as well.
  for (ChromaEffect& effect : m_aActive) effect.Clear();
  for (ChromaEffect& effect : m_aPending) effect.Clear();
  m_ActiveCount = m_PendingCount = m_RemovalCount = 0;
  m_bDirty = true;
  // Has to come before the library is freed and the table reset, as it calls through those
  // pointers.
  TurnOffDevice(0);
  if (m_pLibrary != nullptr) {
    // Looked up on the spot because the table has no entry for it; a library without this name is
    // simply freed.
    if (const auto pfnUnInit = reinterpret_cast<ChromaManInitFn>(sys::GetLightingProc(m_pLibrary, "UnInit"))) {
      const int32_t Result = pfnUnInit();
      QEB_ASSERT(Result == 0L);
    }
    sys::FreeLightingLibrary(m_pLibrary);
    m_pLibrary = nullptr;
    // The old pointers lead into the freed library. Resetting the table also drops bLookedUp, so
    // the next LoadSDK calls Init and looks everything up again.
    g_ChromaManEntryPoints = ChromaManEntryPoints();
  }
  // Only the registered manager clears the pointer; another instance shutting down leaves it
  // alone.
  if (c_pInstance == this) c_pInstance = nullptr;
}

// Matching ignores case: "q" and "Q" both give 0x0202. Null and unknown names give kNoKey, but
// only an unknown name raises the assertion.
uint16_t ChromaMan::GetKeyCode(const char* pszName) {
  if (pszName == nullptr) return ChromaKeyboardKeyData::kNoKey;
  std::string strUpper(pszName);
  // The cast matters for bytes above 0x7F, such as the 0xA5 name in the table: where char is
  // signed they are negative, and toupper is undefined for those.
  for (char& c : strUpper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const ChromaManKeyName& key : kChromaManKeyNames)
    if (strUpper == key.pszName) return key.uCode;
  // Keys whose place depends on the keyboard layout.
  const uint16_t uLanguage = sys::GetKeyboardLayoutLanguage();
  // 0x0409 is the US English language id. There "#" and "\" both map to row 2, column 14; other
  // layouts put "#" at row 3, column 13.
  if (strUpper == "#") return uLanguage == 0x0409 ? 0x020E : 0x030D;
  // 0x0411 is Japanese, with the key at row 4, column 13. Remaining layouts use row 4, column 2.
  if (strUpper == "\\") return uLanguage == 0x0409 ? 0x020E : (uLanguage == 0x0411 ? 0x040D : 0x0402);
  QEB_ASSERT(!"ERROR: UNHANDLED KEY STRING");
  return ChromaKeyboardKeyData::kNoKey;
}
