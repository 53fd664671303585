#pragma once
// Directions between two points whose x grows right and y grows down. Eight-way
// directions run 0 up, clockwise to 7 up-left, 8 none; 32-way directions run 0 up,
// 8 right, 16 down, 24 left. Angles are degrees clockwise from up.
#include "XGeometry.h"

class IMapView;

// Eight-way direction between world points; 8 for equal points.
int GetDirection(const XPoint& from, const XPoint& to);
// 32-way direction between world points; 16 for equal points.
int GetDirection32(const XPoint& from, const XPoint& to);
// Clockwise degrees from up, in (-90, 270]; 180 for equal points.
float GetRotation(const XPoint& from, const XPoint& to);
// One of 0, 2, 4, 6 from a 32-way direction.
int RightDirectionOf32(int dir32);

// The tile forms convert both tiles to world points through the view; without a view
// they answer 8 (no direction).
int GetDirectionByTile(IMapView* view, const XPoint& fromTile, const XPoint& toTile);
int GetRightDirection(IMapView* view, const XPoint& fromTile, const XPoint& toTile);
