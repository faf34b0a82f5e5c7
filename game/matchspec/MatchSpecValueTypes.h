// The value types that the MatchSpec record stores.
#pragma once

#include "qeb/xbase/XString.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XVector2.h"
#include "sys/base/SysGuid.h"
