/*
 * Registers the super banana bomb as a concrete class; its flight, input and snapshot code all
 * come from SuperBananaPayload.
 */
#include "game/equipment/SuperBananaBombPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_SuperBananaBombPayload = {
    0x5B2E9C41, 0x8A73, 0x4D06, {0xB1, 0x94, 0x2F, 0x6C, 0xE0, 0x37, 0x5A, 0xD8}};

// The name does double duty: SuperBananaPayload::Initialize registers the input link under the
// class's name, so changing it also changes the key the bomb listens under.
static const QebClassInfo s_SuperBananaBombPayloadInfo = {"SuperBananaBombPayload",
                                                          0,
                                                          sizeof(SuperBananaBombPayload),
                                                          &CLSID_SuperBananaBombPayload,
                                                          &g_GameUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
// The parent record is the missile's because SuperBananaPayload, the C++ base, declares no record
// of its own.
XEntityClass SuperBananaBombPayload::c_class(&s_SuperBananaBombPayloadInfo, &MissilePayload::c_class,
                                             &QebCreateTracked<SuperBananaBombPayload>, kCategoryEntity,
                                             nullptr);

// Explode mode 1 releases the chained payloads.
SuperBananaBombPayload::SuperBananaBombPayload() : SuperBananaPayload(1) {}

SuperBananaBombPayload::~SuperBananaBombPayload() = default;
