#include "GadgetTestSupport.h"

#include "game/equipment/EquipData.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/NullGadget.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/gadgets/UnbuiltGadgets.h"
#include "game/gadgets/ZarnSelectGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/input/InputSystem.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/equipment/EquipTestSupport.h"

namespace gadgettest {

void PrepareOnce() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  // The gadget classes, made by class id as the program's registration
  // makes them.
  QebClass* const kClasses[] = {&GadgetMan::c_class,        &BaseGadget::c_class,         &NullGadget::c_class,
                                &SkipGoGadget::c_class,     &ZarnSelectHelper::c_class,   &ZarnSelectGadget::c_class,
                                &UnbuiltGadget::c_class,    &ProjectileGadget::c_class,   &TossGadget::c_class,
                                &BombDropGadget::c_class,   &HomingGadget::c_class,       &JetPackGadget::c_class,
                                &NinjaRopeGadget::c_class,  &ParachuteGadget::c_class,    &PunchGadget::c_class,
                                &FirePunchGadget::c_class,  &BlowTorchGadget::c_class,    &DirectFireGadget::c_class,
                                &TimedDirectFireGadget::c_class, &MechSlamGadget::c_class, &TeleportGadget::c_class,
                                &RandomStrikeGadget::c_class, &MagnetTossGadget::c_class, &GirderGadget::c_class,
                                &LaserStrikeGadget::c_class, &KamikazeGadget::c_class,    &MultiTossGadget::c_class,
                                &BulletStrikeGadget::c_class};
  for (QebClass* p : kClasses)
    if (Qebmo::GetInstance()->FindClass(*p->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(p);
  equiptest::MountScripts();
  for (const char* psz : {"ZarnFireWeapon", "ZarnAltFireWeapon", "ZarnLeft", "ZarnRight", "ZarnUp", "ZarnDown",
                          "FuseNext", "ZarnJumpPrimary", "ZarnEnterExitVehicle"})
    if (InputSystem::FindChannel(psz) < 0) InputSystem::AddChannel(psz);
}

int32_t Channel(const char* pszName) { return InputSystem::FindChannel(pszName); }

uint32_t Send(int32_t iKind, const char* pszChannel, float fValue) {
  LogicalGuiInput::Event e;
  e.m_Kind = iKind;
  e.m_Channel = pszChannel != nullptr ? Channel(pszChannel) : 0;
  e.m_Value = fValue;
  return LogicalGuiInput::Get().Route(e);
}

void GadgetManFixture::SetUp() {
  PrepareOnce();
  LogicalGuiInput::Get().PrepareRound();
  m_pMan = new GadgetMan;
  m_pMan->Initialize();
  GadgetMan::SetMainInstance(m_pMan.Get());
}

void GadgetManFixture::TearDown() {
  if (m_pMan) m_pMan->OnRemoved();
  m_pMan = nullptr;
}

}  // namespace gadgettest
