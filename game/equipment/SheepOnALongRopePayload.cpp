/*
 * Ties a GUID, an object size and a factory to a class record whose parent is
 * SheepOnARopePayload's. Rope control, sounds and snapshot checks are inherited, and the defaulted
 * constructor and destructor add no state of their own.
 */
#include "game/equipment/SheepOnALongRopePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_SheepOnALongRopePayload = {0x4FF5294A, 0x934E, 0x628A, {0x89, 0x33, 0x01, 0xC4, 0x79, 0x6E, 0xB7, 0xA9}};

static const QebClassInfo s_SheepOnALongRopePayloadInfo = {"SheepOnALongRopePayload", 0, sizeof(SheepOnALongRopePayload), &CLSID_SheepOnALongRopePayload,
                                              &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass SheepOnALongRopePayload::c_class(&s_SheepOnALongRopePayloadInfo, &SheepOnARopePayload::c_class, &QebCreateTracked<SheepOnALongRopePayload>,
                                   kCategoryEntity, nullptr);

SheepOnALongRopePayload::SheepOnALongRopePayload() = default;

SheepOnALongRopePayload::~SheepOnALongRopePayload() = default;
