// The gadget kinds whose code is not in this build yet. Each keeps its own
// class id and its place in the class tree so that the manager makes every
// kind by class id; selecting one reports "gadget kind <name> is not built
// yet" and asks to be put away at once: it never deploys and never stands in
// for another kind. A kind that is built replaces its line here with its own
// class.
#pragma once

#include "game/gadgets/BaseGadget.h"
// The built kinds come with this header too, so that the class lists need
// one include for every kind.
#include "game/gadgets/AngledGadget.h"
// The strikes.
#include "game/gadgets/BombDropGadget.h"
#include "game/gadgets/HomingGadget.h"
#include "game/gadgets/RandomStrikeGadget.h"
#include "game/gadgets/LaserStrikeGadget.h"
#include "game/gadgets/BulletStrikeGadget.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/GirderGadget.h"
#include "game/gadgets/JetPackGadget.h"
#include "game/gadgets/MagnetTossGadget.h"
#include "game/gadgets/MultiTossGadget.h"
#include "game/gadgets/NinjaRopeGadget.h"
#include "game/gadgets/ParachuteGadget.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/PunchGadget.h"
#include "game/gadgets/KamikazeGadget.h"
#include "game/gadgets/BlowTorchGadget.h"
#include "game/gadgets/TeleportGadget.h"
#include "game/gadgets/TimedDirectFireGadget.h"
#include "game/gadgets/TossGadget.h"

// The shared behaviour of the kinds not built yet (no class record of its
// own: each kind below has one).
class UnbuiltGadget : public BaseGadget {
 public:
  bool IsBuilt() const override { return false; }
  void Select(GadgetParams* pParams) override;
  static void ReportUnbuilt(BaseGadget* pGadget);
};

// The same for a kind whose base kind is built: it keeps its base's class
// but never deploys.
template <class Base>
class UnbuiltKindOf : public Base {
 public:
  bool IsBuilt() const override { return false; }
  void Select(GadgetParams* pParams) override {
    Base::Select(pParams);
    UnbuiltGadget::ReportUnbuilt(this);
    this->m_Ld.m_Flags |= BaseGadget::kFlag_DeselectRequested;
  }
};

#define UNBUILT_GADGET_CLASS(Name, Base)         \
  class Name : public Base {                     \
    QEB_DECLARE_CLASS_RECORD(Name, XEntityClass) \
  };
UNBUILT_GADGET_CLASS(FirePunchGadget, UnbuiltKindOf<PunchGadget>)
UNBUILT_GADGET_CLASS(MechSlamGadget, UnbuiltKindOf<PunchGadget>)
#undef UNBUILT_GADGET_CLASS
