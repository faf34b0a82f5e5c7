// The sibling pick list: a player chooses which of a platform gamer's
// profiles (siblings) plays on the GUI user's peep. One list at a time; its
// answer moves the peep onto the chosen sibling (which becomes the gamer's
// default one) and is passed to the opener's callback. Backing out gives
// an empty sibling.
#pragma once

#include <cstdint>

#include "game/input/Sibling.h"

// The callback's form: (gamer, sibling index, context); the result is not
// used.
using SiblingPickCallback = bool (*)(const QebPlatform::Gamer& rGamer, int32_t iSibling, void* pContext);

// Opens the list of the GUI user's gamer's siblings (the current one
// first, then the others in the save data's order). A second list while
// one is open is reported and not opened.
void OpenSiblingPickList(int32_t iGuiUser, SiblingPickCallback pfnCallback, void* pContext);
bool IsSiblingPickListOpen();
// The open list (null when none), for the front end's tests and overlays.
class FePickList;
FePickList* GetSiblingPickList();
// Lets the list go (open or answered) before the GUI goes down.
void ShutdownSiblingPickList();
// Makes the sibling its gamer's default one and moves the peep of the old
// default onto it.
void SetActiveSibling(const Sibling& rSibling);
