// The gadget kinds whose code is not in this build yet. Each keeps its own
// class id so that the manager makes every kind by class id; selecting one
// reports "gadget kind <name> is not built yet" and asks to be put away at
// once: it never deploys and never stands in for another kind. A kind that
// is built replaces its line here with its own class.
#pragma once

#include "game/gadgets/BaseGadget.h"

class UnbuiltGadget : public BaseGadget {
  QEB_DECLARE_CLASS_RECORD(UnbuiltGadget, XEntityClass)

 public:
  bool IsBuilt() const override { return false; }
  void Select(GadgetParams* pParams) override;
};

#define UNBUILT_GADGET_CLASS(Name)                \
  class Name : public UnbuiltGadget {             \
    QEB_DECLARE_CLASS_RECORD(Name, XEntityClass)  \
  };
UNBUILT_GADGET_CLASS(ProjectileGadget)
UNBUILT_GADGET_CLASS(TossGadget)
UNBUILT_GADGET_CLASS(BombDropGadget)
UNBUILT_GADGET_CLASS(HomingGadget)
UNBUILT_GADGET_CLASS(JetPackGadget)
UNBUILT_GADGET_CLASS(NinjaRopeGadget)
UNBUILT_GADGET_CLASS(ParachuteGadget)
UNBUILT_GADGET_CLASS(PunchGadget)
UNBUILT_GADGET_CLASS(FirePunchGadget)
UNBUILT_GADGET_CLASS(BlowTorchGadget)
UNBUILT_GADGET_CLASS(DirectFireGadget)
UNBUILT_GADGET_CLASS(TimedDirectFireGadget)
UNBUILT_GADGET_CLASS(MechSlamGadget)
UNBUILT_GADGET_CLASS(TeleportGadget)
UNBUILT_GADGET_CLASS(RandomStrikeGadget)
UNBUILT_GADGET_CLASS(MagnetTossGadget)
UNBUILT_GADGET_CLASS(GirderGadget)
UNBUILT_GADGET_CLASS(LaserStrikeGadget)
UNBUILT_GADGET_CLASS(KamikazeGadget)
UNBUILT_GADGET_CLASS(MultiTossGadget)
UNBUILT_GADGET_CLASS(BulletStrikeGadget)
#undef UNBUILT_GADGET_CLASS
