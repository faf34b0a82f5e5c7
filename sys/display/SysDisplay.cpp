/*
 * Tests an X display by connecting to it, noting the connection's error state and closing it
 * again; the error code is then put into words.
 */
#include "sys/display/SysDisplay.h"

#include <xcb/xcb.h>

namespace sys {

bool CanOpenX11Display(const char* pszDisplay, std::string& strWhy) {
  strWhy.clear();
  if (pszDisplay == nullptr || *pszDisplay == '\0') {
    strWhy = "no display named";
    return false;
  }
  int iScreen = 0;
  xcb_connection_t* pConnection = xcb_connect(pszDisplay, &iScreen);
  // xcb_connect reports failure through the object it returns, so the state must be asked for, and
  // before xcb_disconnect frees that object.
  const int iError = pConnection ? xcb_connection_has_error(pConnection) : XCB_CONN_ERROR;
  if (pConnection) xcb_disconnect(pConnection);
  switch (iError) {
    case 0:
      return true;
    case XCB_CONN_CLOSED_PARSE_ERR:
      strWhy = "the display name cannot be parsed";
      break;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      strWhy = "the display has no such screen";
      break;
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      strWhy = "the display refused the connection";
      break;
    default:
      strWhy = "no X server answers there (or it refused this process)";
      break;
  }
  return false;
}

}  // namespace sys
