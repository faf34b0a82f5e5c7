#include "game/uicallbacks/UICB_Scene_LoadingRandomLandscape.h"

#include "game/uicallbacks/UICB_SharedFlags.h"

UICB_LoadingRandomLandscapeData gUICB_LoadingRandomLandscape_DATA;

namespace UICB_Scene_LoadingRandomLandscape {

void Reset() {
  // The old path is freed as the record is replaced.
  gUICB_LoadingRandomLandscape_DATA = UICB_LoadingRandomLandscapeData{};
  gUICB_bLoadingScreenError = false;
}

}  // namespace UICB_Scene_LoadingRandomLandscape
