#include "editor/WE_EditorView.h"

#include <json/value.h>

Json::Value g_EditorViewValue;
