#pragma once
// The display manager as the map loader uses it: the factory of map item views.
#include <boost/shared_ptr.hpp>

#include "DataStream.h"
#include "MapItem/MapItemTypes.h"

class IMapItemView;
class PicResource;

class IDisplayMgr {
public:
    // A view of the class that has read its own record from the buffer, or none.
    virtual boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, basic_buffer& buffer) = 0;
    // The sheet of 64 x 32 debug tile markers, one per 32-pixel row.
    virtual boost::shared_ptr<PicResource> GetDebugIconBitmap() { return {}; }
    virtual unsigned long IsDrawFlagSet(unsigned long) { return 0; }
};
