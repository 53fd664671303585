#pragma once
// Readers of the geometry texts of property lists: point "{x,y}", size "{w,h}" and
// rectangle "{{x,y},{w,h}}". Spaces around the parts are allowed; an empty or malformed
// text (such as the empty text of a missing key) reads as zero.
#include <string_view>

#include "Engine/Geometry.h"

namespace engine {

Vec2 PointFromString(std::string_view text);
Size SizeFromString(std::string_view text);
Rect RectFromString(std::string_view text);

}  // namespace engine
