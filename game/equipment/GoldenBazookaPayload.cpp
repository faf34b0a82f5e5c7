/*
 * Registers the golden bazooka's shell as a kind of BazookaPayload with its own factory and
 * equipment id; its flight and explosion code is the plain shell's.
 */
#include "game/equipment/GoldenBazookaPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_GoldenBazookaPayload = {
    0xE40B7D26, 0x1A9F, 0x4C35, {0xB2, 0x68, 0x9D, 0x03, 0x5F, 0xE1, 0x47, 0xC8}};

static const QebClassInfo s_GoldenBazookaPayloadInfo = {"GoldenBazookaPayload", 0, sizeof(GoldenBazookaPayload),
                                                        &CLSID_GoldenBazookaPayload, &g_GameUnit, 0, 0, 0, nullptr,
                                                        nullptr};
XEntityClass GoldenBazookaPayload::c_class(&s_GoldenBazookaPayloadInfo, &BazookaPayload::c_class,
                                           &QebCreateTracked<GoldenBazookaPayload>, kCategoryEntity, nullptr);

GoldenBazookaPayload::GoldenBazookaPayload() = default;
GoldenBazookaPayload::~GoldenBazookaPayload() = default;
