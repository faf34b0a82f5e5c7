/*
 * Registers the white bomb as an entity class derived from the carpet bomb and fixes its rotation
 * mode at 2 on construction, so that mode is in place before any other method of the object can be
 * called.
 */
#include "game/equipment/VozuzurUzadirBombWhitePayload.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_VozuzurUzadirBombWhitePayload = {
    0xC08D3E56, 0x47A1, 0x4B2F, {0x9D, 0x6C, 0x18, 0xE4, 0x73, 0x0B, 0xA5, 0x92}};

// Defined ahead of c_class because statics in one file are initialised from top to bottom, so the
// record is filled in by the time the class object receives its address.
static const QebClassInfo s_VozuzurUzadirBombWhitePayloadInfo = {"VozuzurUzadirBombWhitePayload",
                                                                 0,
                                                                 sizeof(VozuzurUzadirBombWhitePayload),
                                                                 &CLSID_VozuzurUzadirBombWhitePayload,
                                                                 &g_GameUnit,
                                                                 0,
                                                                 0,
                                                                 0,
                                                                 nullptr,
                                                                 nullptr};
XEntityClass VozuzurUzadirBombWhitePayload::c_class(&s_VozuzurUzadirBombWhitePayloadInfo,
                                                    &CarpetBombPayload::c_class,
                                                    &QebCreateTracked<VozuzurUzadirBombWhitePayload>,
                                                    kCategoryEntity, nullptr);

// The same value is written separately in the blue and red constructors, so changing how all three
// bombs turn means editing each of them.
VozuzurUzadirBombWhitePayload::VozuzurUzadirBombWhitePayload() { m_M.m_RotationMode = 2; }

VozuzurUzadirBombWhitePayload::~VozuzurUzadirBombWhitePayload() = default;
