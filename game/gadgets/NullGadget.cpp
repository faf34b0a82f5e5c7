/*
 * Registers a gadget class that derives from BaseGadget, with its GUID, its size and a creation
 * function, and defines no behaviour of its own here.
 */
#include "game/gadgets/NullGadget.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_NullGadget = {0x6CB02905, 0x8548, 0x479F, {0x8C, 0xBD, 0x38, 0x0A, 0xBB, 0xFE, 0xAF, 0xC8}};

static const QebClassInfo s_NullGadgetInfo = {"NullGadget", 0, sizeof(NullGadget), &CLSID_NullGadget, &g_GameUnit,
                                              0, 0, 0, nullptr, nullptr};
XEntityClass NullGadget::c_class(&s_NullGadgetInfo, &BaseGadget::c_class, &QebCreateTracked<NullGadget>,
                                 kCategoryEntity, nullptr);
