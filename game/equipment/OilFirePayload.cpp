/*
 * Registers the oil flame as a kind of FirePayload and gives it a task type of its own; its
 * behaviour is inherited.
 */
#include "game/equipment/OilFirePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_OilFirePayload = {
    0xA7C3F012, 0x5E9D, 0x4B61, {0x8D, 0x24, 0xC1, 0x7F, 0x36, 0xE8, 0x90, 0x5B}};

static const QebClassInfo s_OilFirePayloadInfo = {
    "OilFirePayload", 0,      sizeof(OilFirePayload), &CLSID_OilFirePayload, &g_GameUnit, 0, 0, 0,
    nullptr,          nullptr};
XEntityClass OilFirePayload::c_class(&s_OilFirePayloadInfo, &FirePayload::c_class,
                                     &QebCreateTracked<OilFirePayload>, kCategoryEntity, nullptr);

// The FirePayload constructor has already run by now, so the type set here is the one that stays.
OilFirePayload::OilFirePayload() { SetTaskTypeAndMask(TaskType_BarrelFlames, 2); }

OilFirePayload::~OilFirePayload() = default;
