/*
 * Creates the single service object on the first call to GetInstance and hands the same one to
 * every later caller.
 */
#include "qeb/xbase/XRandomService.h"

XRandomService& XRandomService::GetInstance() {
  static XRandomService s_Service;
  return s_Service;
}
