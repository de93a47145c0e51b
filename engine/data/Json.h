// Scene data is JSON; objects keep the order of the file, which is the order in
// which behaviours are created.
#pragma once

#include <nlohmann/json.hpp>

namespace hw {
using Json = nlohmann::ordered_json;
}
