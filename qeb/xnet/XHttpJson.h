// JSON texts of the HTTP stack: the styled layout the web service expects
// (three-space indent, members in name order).
#pragma once

#include <string>

namespace Json {
class Value;
}

std::string XHttpStyledJson(const Json::Value& value);
