#pragma once
// Debug overlay of a map item: its world box, its occupancy cells and its anchor cross
// with the two sort points, drawn over everything else.
#include "XGeometry.h"

class ICanvas;
class IMapItemView;

struct MapItemOverlayInput {
    XRect worldBox;
    XPoint sortOffset1;
    XPoint sortOffset2;
};

// `point` is the screen point of the item's world position.
void DrawMapItemOverlay(IMapItemView& item, ICanvas* canvas, const XPoint& point, const MapItemOverlayInput& in);
