#include "game/gui/StringFormatHelper.h"

#include "qeb/xbase/QebAssert.h"

namespace {

uint32_t StringFormatHelperTruncate(float f) {
  // Also false for not-a-number.
  if (!(f >= 0.0f)) return 0;
  if (f >= 4294967296.0f) return 0;
  return static_cast<uint32_t>(f);
}

}  // namespace

void StringFormatHelper::FormatTime(uint32_t uMs, XString& strOut, int32_t iStyle) {
  const uint32_t uDay = uMs / 86400000u;
  const uint32_t uHour = (uMs / 3600000u) % 24u;
  const uint32_t uMinute = (uMs / 60000u) % 60u;
  const uint32_t uSecond = (uMs / 1000u) % 60u;
  const uint32_t uHundredth = (uMs % 1000u) / 10u;
  switch (iStyle) {
    case 0:
      strOut.Format("%02d:%02d:%02d:%02d.%02d", static_cast<int>(uDay), static_cast<int>(uHour),
                    static_cast<int>(uMinute), static_cast<int>(uSecond), static_cast<int>(uHundredth));
      break;
    case 1: {
      uint32_t uShown = uHour;
      if (uDay == 1 && uHour == 0)
        uShown = 24;
      else
        QEB_ASSERT(uDay == 0 && "the return string will not be correct");
      strOut.Format("%02d:%02d:%02d.%02d", static_cast<int>(uShown), static_cast<int>(uMinute),
                    static_cast<int>(uSecond), static_cast<int>(uHundredth));
      break;
    }
    case 2:
    case 7: {
      uint32_t uShown = uMinute;
      if (uHour == 1 && uMinute == 0)
        uShown = 60;
      else
        QEB_ASSERT(uHour == 0 && "the return string will not be correct");
      if (iStyle == 2)
        strOut.Format("%02d:%02d.%02d", static_cast<int>(uShown), static_cast<int>(uSecond),
                      static_cast<int>(uHundredth));
      else
        strOut.Format("%02d:%02d", static_cast<int>(uShown), static_cast<int>(uSecond));
      break;
    }
    case 3:
    case 8: {
      uint32_t uShown = uSecond;
      if (uMinute == 1 && uSecond == 0)
        uShown = 60;
      else
        QEB_ASSERT(uMinute == 0 && "the return string will not be correct");
      if (iStyle == 3)
        strOut.Format("%02d.%02d", static_cast<int>(uShown), static_cast<int>(uHundredth));
      else
        strOut.Format("%d", static_cast<int>(uShown));
      break;
    }
    case 4:
      QEB_ASSERT(uSecond == 0 && "the return string will not be correct");
      strOut.Format("%d", static_cast<int>(uHundredth));
      break;
    case 5:
      strOut.Format("%02d:%02d:%02d:%02d", static_cast<int>(uDay), static_cast<int>(uHour),
                    static_cast<int>(uMinute), static_cast<int>(uSecond));
      break;
    case 6:
      strOut.Format("%02d:%02d:%02d", static_cast<int>(uDay * 24u + uHour), static_cast<int>(uMinute),
                    static_cast<int>(uSecond));
      break;
    default:
      break;
  }
}

void StringFormatHelper::FormatTime(float fMs, XString& strOut, int32_t iStyle) {
  FormatTime(StringFormatHelperTruncate(fMs), strOut, iStyle);
}

void StringFormatHelper::FormatTimeSeconds(uint32_t uSeconds, XString& strOut, int32_t iStyle) {
  FormatTime(uSeconds * 1000u, strOut, iStyle);
}

void StringFormatHelper::FormatTimeSeconds(float fSeconds, XString& strOut, int32_t iStyle) {
  FormatTime(StringFormatHelperTruncate(fSeconds * 1000.0f), strOut, iStyle);
}
