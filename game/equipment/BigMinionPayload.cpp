/*
 * Registers the big minion under its own class record and adds no behaviour here. The record names
 * MinionPayload as parent, matching the C++ base, so the two must be changed together.
 */
#include "game/equipment/BigMinionPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_BigMinionPayload = {0xC69BCABD, 0xB088, 0xD866, {0xBE, 0xE7, 0xBF, 0x59, 0x58, 0xCB, 0x36, 0xA3}};

static const QebClassInfo s_BigMinionPayloadInfo = {"BigMinionPayload", 0, sizeof(BigMinionPayload), &CLSID_BigMinionPayload,
                                              &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BigMinionPayload::c_class(&s_BigMinionPayloadInfo, &MinionPayload::c_class, &QebCreateTracked<BigMinionPayload>,
                                   kCategoryEntity, nullptr);

BigMinionPayload::BigMinionPayload() = default;

BigMinionPayload::~BigMinionPayload() = default;
