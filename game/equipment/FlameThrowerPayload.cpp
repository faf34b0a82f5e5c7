/*
 * Registers the flame thrower's flame with the class system and adds no behaviour: flight, burning
 * and dying down all run in FirePayload, and the class differs from it in its equipment id and its
 * record.
 */
#include "game/equipment/FlameThrowerPayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_FlameThrowerPayload = {
    0x2E6A91C4, 0x37B8, 0x4D05, {0x9A, 0x1E, 0x6C, 0x53, 0xF0, 0x82, 0x4B, 0xD7}};

static const QebClassInfo s_FlameThrowerPayloadInfo = {"FlameThrowerPayload",
                                                       0,
                                                       sizeof(FlameThrowerPayload),
                                                       &CLSID_FlameThrowerPayload,
                                                       &g_GameUnit,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
// The record names FirePayload's as its parent but carries its own factory, so creating through it
// builds this type, with its own GetEquipID.
XEntityClass FlameThrowerPayload::c_class(&s_FlameThrowerPayloadInfo, &FirePayload::c_class,
                                          &QebCreateTracked<FlameThrowerPayload>, kCategoryEntity, nullptr);

FlameThrowerPayload::FlameThrowerPayload() = default;
FlameThrowerPayload::~FlameThrowerPayload() = default;
