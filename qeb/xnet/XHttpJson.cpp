#include "qeb/xnet/XHttpJson.h"

#include <json/json.h>

std::string XHttpStyledJson(const Json::Value& value) {
  // The web service reads exactly this writer's layout; JsonCpp marks it
  // deprecated in favour of a builder whose spacing differs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Json::StyledWriter writer;
  return writer.write(value);
#pragma GCC diagnostic pop
}
