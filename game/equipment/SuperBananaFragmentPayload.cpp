/*
 * Registers the super banana's fragment as a concrete class that shares all its behaviour with the
 * bomb except for the explode mode.
 */
#include "game/equipment/SuperBananaFragmentPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_SuperBananaFragmentPayload = {
    0x9D47A0E3, 0x16BC, 0x4F52, {0x8E, 0x2A, 0xC5, 0x71, 0x0B, 0xD6, 0x94, 0x3E}};

// This name is also the key of the fragment's input link, and it differs from the bomb's, so the
// two kinds listen under separate keys.
static const QebClassInfo s_SuperBananaFragmentPayloadInfo = {"SuperBananaFragmentPayload",
                                                              0,
                                                              sizeof(SuperBananaFragmentPayload),
                                                              &CLSID_SuperBananaFragmentPayload,
                                                              &g_GameUnit,
                                                              0,
                                                              0,
                                                              0,
                                                              nullptr,
                                                              nullptr};
// As SuperBananaPayload has no class record, the chain goes straight to the missile's.
XEntityClass SuperBananaFragmentPayload::c_class(&s_SuperBananaFragmentPayloadInfo, &MissilePayload::c_class,
                                                 &QebCreateTracked<SuperBananaFragmentPayload>,
                                                 kCategoryEntity, nullptr);

// Explode mode 0 keeps the explosion from releasing chained payloads, which ends the chain at the
// fragments.
SuperBananaFragmentPayload::SuperBananaFragmentPayload() : SuperBananaPayload(0) {}

SuperBananaFragmentPayload::~SuperBananaFragmentPayload() = default;
