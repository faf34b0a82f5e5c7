// Every gadget kind's class, so that the class lists need one include for
// all of them (the manager makes each kind by its class id).
#pragma once

#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/AngledGadget.h"
// The strikes.
#include "game/gadgets/BombDropGadget.h"
#include "game/gadgets/DelayedBombDropGadget.h"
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
#include "game/gadgets/FirePunchGadget.h"
#include "game/gadgets/MechSlamGadget.h"
#include "game/gadgets/TeleportGadget.h"
#include "game/gadgets/TimedDirectFireGadget.h"
#include "game/gadgets/TossGadget.h"
