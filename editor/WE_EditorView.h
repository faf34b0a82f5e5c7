// The unit of the editor's 3-D view. The view itself is not part of this
// build yet; its unit already keeps one JSON value in static storage, null
// at start-up.
#pragma once

namespace Json {
class Value;
}

extern Json::Value g_EditorViewValue;
