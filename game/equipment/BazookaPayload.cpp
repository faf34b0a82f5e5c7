#include "game/equipment/BazookaPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_BazookaPayload = {0x1F6A93C2, 0x4D87, 0x4B50, {0x9E, 0x13, 0x72, 0xC4, 0x08, 0xB5, 0x6A, 0xE1}};

static const QebClassInfo s_BazookaPayloadInfo = {"BazookaPayload", 0, sizeof(BazookaPayload), &CLSID_BazookaPayload,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BazookaPayload::c_class(&s_BazookaPayloadInfo, &MissilePayload::c_class, &QebCreateTracked<BazookaPayload>,
                                     kCategoryEntity, nullptr);

BazookaPayload::BazookaPayload() { UseShellSettings(kImpactSet); }

BazookaPayload::~BazookaPayload() = default;

void BazookaPayload::Drop(const PayloadDrop& drop) {
  MissilePayload::Drop(drop);
  // (The looping flight sound joins once sounds can be held and moved.)
  if (!IsInSimulation()) StartTrail();
}
