/*
 * Reads the size and the mode list of an X screen through a connection opened for the one call.
 * Both public queries go through SysDisplayModesConnect, which returns the connection together
 * with the screen the display name selects. The listing turns RandR timings into whole refresh
 * rates and falls back to a single record made from the root window's size.
 */
#include "sys/display/SysDisplayModes.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace sys {

// For example, a dot clock of 148,500,000 with totals 2200 x 1125 gives 60. Interlaced, 74,250,000
// with the same totals also gives 60, as a field has 562.5 lines; the double keeps that half line.
uint32_t RefreshFromTimings(uint32_t uDotClock, uint32_t uHTotal, uint32_t uVTotal, bool bDoubleScan,
                            bool bInterlace) {
  double dLines = uVTotal;
  if (bDoubleScan) dLines *= 2.0;
  if (bInterlace) dLines /= 2.0;
  if (uHTotal == 0 || dLines <= 0.0) return 0;
  return static_cast<uint32_t>(static_cast<double>(uDotClock) / (uHTotal * dLines) + 0.5);
}

namespace {

// Connects to the named display (null: DISPLAY) and finds its default
// screen; null when either fails.
xcb_connection_t* SysDisplayModesConnect(const char* pszDisplay, const xcb_screen_t*& pScreenOut) {
  // Set first, so the caller sees null on every failing path. On success the caller must
  // disconnect the returned connection.
  pScreenOut = nullptr;
  const char* pszName = pszDisplay ? pszDisplay : std::getenv("DISPLAY");
  if (pszName == nullptr || *pszName == '\0') return nullptr;
  int iScreen = 0;
  xcb_connection_t* pConnection = xcb_connect(pszName, &iScreen);
  // A connection in error is still an object that has to be released.
  if (pConnection == nullptr || xcb_connection_has_error(pConnection)) {
    if (pConnection) xcb_disconnect(pConnection);
    return nullptr;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(pConnection));
  // iScreen comes from the display name: ":0.1" gives 1, so the iterator steps once. Running out
  // of screens is caught below.
  for (int i = 0; i < iScreen && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem || !it.data) {
    xcb_disconnect(pConnection);
    return nullptr;
  }
  // The screen lies in the connection's own setup data and is valid until xcb_disconnect, so
  // callers read it before they disconnect.
  pScreenOut = it.data;
  return pConnection;
}

}  // namespace

bool GetX11ScreenSize(const char* pszDisplay, uint32_t& uWidth, uint32_t& uHeight) {
  const xcb_screen_t* pScreen = nullptr;
  xcb_connection_t* pConnection = SysDisplayModesConnect(pszDisplay, pScreen);
  // On failure uWidth and uHeight keep the caller's values.
  if (!pConnection) return false;
  uWidth = pScreen->width_in_pixels;
  uHeight = pScreen->height_in_pixels;
  xcb_disconnect(pConnection);
  return true;
}

std::vector<DisplayModeRecord> ListX11DisplayModes(const char* pszDisplay) {
  std::vector<DisplayModeRecord> modes;
  const xcb_screen_t* pScreen = nullptr;
  xcb_connection_t* pConnection = SysDisplayModesConnect(pszDisplay, pScreen);
  if (!pConnection) return modes;
  // Depth 24 is drawn through 32-bit pixels.
  const uint32_t uBits = pScreen->root_depth == 24 ? 32u : pScreen->root_depth;
  xcb_randr_get_screen_resources_cookie_t cookie = xcb_randr_get_screen_resources(pConnection, pScreen->root);
  xcb_randr_get_screen_resources_reply_t* pReply =
      xcb_randr_get_screen_resources_reply(pConnection, cookie, nullptr);
  // A null reply, as from a server without RandR, is no error here: the list stays empty and the
  // fallback below fills it.
  if (pReply) {
    const xcb_randr_mode_info_t* pModes = xcb_randr_get_screen_resources_modes(pReply);
    const int iCount = xcb_randr_get_screen_resources_modes_length(pReply);
    for (int i = 0; i < iCount; ++i) {
      const xcb_randr_mode_info_t& m = pModes[i];
      DisplayModeRecord r;
      r.uWidth = m.width;
      r.uHeight = m.height;
      r.uBitsPerPixel = uBits;
      r.uRefreshHz = RefreshFromTimings(m.dot_clock, m.htotal, m.vtotal,
                                        (m.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN) != 0,
                                        (m.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE) != 0);
      // Virtual servers (Xvfb) give no timings: such a mode is taken as 60 Hz.
      if (r.uRefreshHz == 0) r.uRefreshHz = 60;
      r.uModeNumber = m.id;
      r.uFlags = m.mode_flags;
      modes.push_back(r);
    }
    // The reply is one malloc'd block that pModes points into, so it is freed after the last mode
    // is copied.
    std::free(pReply);
  }
  // A server without RandR modes still has its one root size.
  if (modes.empty()) {
    // The mode number and flags stay 0 in this record.
    DisplayModeRecord r;
    r.uWidth = pScreen->width_in_pixels;
    r.uHeight = pScreen->height_in_pixels;
    r.uBitsPerPixel = uBits;
    r.uRefreshHz = 60;
    modes.push_back(r);
  }
  xcb_disconnect(pConnection);
  return modes;
}

}  // namespace sys
