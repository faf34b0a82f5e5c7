#include "game/gadgets/DelayedBombDropGadget.h"

#include "game/tasktree/GameUnit.h"

inline constexpr GUID CLSID_DelayedBombDropGadget = {
    0x49B0FE62, 0x5525, 0x4737, {0xAE, 0x90, 0x17, 0x0C, 0x10, 0x74, 0x6D, 0x78}};

static const QebClassInfo s_DelayedBombDropGadgetInfo = {"DelayedBombDropGadget",
                                                         0,
                                                         sizeof(DelayedBombDropGadget),
                                                         &CLSID_DelayedBombDropGadget,
                                                         &g_GameUnit,
                                                         0,
                                                         0,
                                                         0,
                                                         nullptr,
                                                         nullptr};
// Its record names the gadget base as its parent, as the class table has
// it: the air strike's steps are shared in the code only, so nothing that
// asks for an air strike by class gets the submarine.
XEntityClass DelayedBombDropGadget::c_class(&s_DelayedBombDropGadgetInfo, &BaseGadget::c_class,
                                            &QebCreateTracked<DelayedBombDropGadget>, kCategoryEntity, nullptr);

DelayedBombDropGadget::DelayedBombDropGadget() {
  m_bDelayed = true;
  m_BombLd.m_DroppedByPlane = 1;
}
