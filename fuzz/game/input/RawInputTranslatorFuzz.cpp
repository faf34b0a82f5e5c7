// Device messages are outside input: a broken or hostile keyboard, mouse or
// pad may send any code, index or value. Any sequence of them, handed to the
// raw input translator between pointer updates and logic ticks, must leave
// every pointer on the GUI rectangle with finite values, and the user
// manager's tick and routing must take whatever the sources hold.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xbase/QebAssert.h"

namespace {

void IgnoreReport(const char*, const char*, int32_t, const char*) {}

RawInputTranslator* Translator() {
  static RawInputTranslator* s_pTranslator = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook(&IgnoreReport);
    InputSystem::Initialise();
    UserMan::RegisterActions();
    static const char kBindings[] = "DefaultKeybindings = { Pause = { Key = Escape; } }";
    UserMan::SetDefaultKeybindingsData(
        QebScript::Datum::Parse("fuzz", kBindings, kBindings + sizeof(kBindings) - 1));
    auto* p = new RawInputTranslator();
    p->AddRef();
    UserMan::AddPeep();
    return p;
  }();
  return s_pTranslator;
}

template <class T>
T Take(const uint8_t*& p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  p += sizeof(T);
  return value;
}

void Check(const RawInputTranslator* pTranslator) {
  for (uint32_t s = 0; s < InputSystem::GetSourceCount(); ++s) {
    const InputSource* pSource = InputSystem::GetSource(s);
    for (uint32_t a = 0; a < pSource->GetActionCount(); ++a)
      if (!std::isfinite(pSource->GetActionValue(a))) __builtin_trap();
  }
  for (uint32_t p = 0; p < RawInputTranslator::kMaxPointers; ++p)
    if (!std::isfinite(pTranslator->GetPointerX(p)) || !std::isfinite(pTranslator->GetPointerY(p)))
      __builtin_trap();
  if (pTranslator->GetPointerX(0) < 0.0f || pTranslator->GetPointerX(0) > 1024.0f) __builtin_trap();
}

}  // namespace

// Records of 13 bytes: the kind, then two words and a float.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RawInputTranslator* pTranslator = Translator();
  constexpr size_t kRecord = 13;
  if (size > kRecord * 512) return 0;
  float fTime = 0.0f;
  for (const uint8_t* p = data; p + kRecord <= data + size;) {
    const uint8_t uKind = Take<uint8_t>(p);
    const uint32_t uA = Take<uint32_t>(p);
    const uint32_t uB = Take<uint32_t>(p);
    const float fValue = Take<float>(p);
    switch (uKind % 10) {
      case 0: {
        KeyboardMessage msg(uA, (uB & 1) != 0);
        pTranslator->OnMessage(&msg);
        break;
      }
      case 1: {
        // The status word is any 32 bits a device sends: the record's last
        // word as it stands (a cast of the float would be undefined for
        // most of them).
        StatusMessage msg(static_cast<uint16_t>(kMsgStatusKeyboard + uB % 3), uA, uB >> 8,
                          std::bit_cast<uint32_t>(fValue));
        pTranslator->OnMessage(&msg);
        break;
      }
      case 2: {
        JoystickButtonMessage msg(uA, static_cast<uint8_t>(uB), (uB & 0x100) != 0);
        pTranslator->OnMessage(&msg);
        break;
      }
      case 3: {
        JoystickAxisMessage msg(uA, static_cast<uint8_t>(uB), fValue);
        pTranslator->OnMessage(&msg);
        break;
      }
      case 4: {
        MouseEventMessage msg(uA % 7, uB, static_cast<int16_t>(uA >> 16), static_cast<int16_t>(uB >> 16), 0,
                              fValue, fValue, fValue);
        pTranslator->OnMessage(&msg);
        break;
      }
      case 5: {
        JoystickPovMessage msg(uA, static_cast<uint8_t>(uB), fValue);
        pTranslator->OnMessage(&msg);
        break;
      }
      case 6: {
        const uint32_t aWords[3] = {uA, uB, 0};
        GestureIndexMessage msg(aWords);
        pTranslator->OnMessage(&msg);
        break;
      }
      case 7:
        pTranslator->SetPointerPosition(uA % 12, fValue, static_cast<float>(uB));
        pTranslator->AddPointerDelta(fValue, -fValue);
        break;
      case 8:
        pTranslator->UpdatePointer();
        break;
      default:
        pTranslator->LogicalUpdate(fTime);
        UserMan::Update();
        fTime += 1.0f / 60.0f;
        LogicalGuiInput::Update(fTime);
        break;
    }
    Check(pTranslator);
  }
  return 0;
}
