#pragma once
// The display manager as the map loader uses it: the factory of map item views.
#include <boost/shared_ptr.hpp>

#include "DataStream.h"
#include "MapItem/MapItemTypes.h"

class IMapItemView;

class IDisplayMgr {
public:
    // A view of the class that has read its own record from the buffer, or none.
    virtual boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, basic_buffer& buffer) = 0;
};
