// Any bytes as a map file: the reader answers a map or nothing, allocates within the size
// limits, and a map it accepts is written back to a file that reads back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <boost/make_shared.hpp>

#include "IDisplayMgr.h"
#include "Map/MapContainer.h"
#include "Map/MapFile.h"
#include "MapItem/AnchorRenderEntity.h"

namespace {

class FuzzItem : public AnchorRenderEntity<IMapItemView> {
public:
    bool Create(SMapItemViewCreateContext*) override { return true; }
    void OnDraw(ICanvas*, const XPoint&, unsigned long) override {}
    XRect GetLocalBoundingBox() override { return XRect(); }
    boost::shared_ptr<IResource> RequestRes() override { return {}; }
    bool OnSerialize(bool store, basic_buffer& buffer) override {
        if (store) buffer << m_record;
        else buffer >> m_record;
        return !buffer.fail();
    }

private:
    SStaticObjectCreateContext m_record;
};

class FuzzFactory : public IDisplayMgr {
public:
    boost::shared_ptr<IMapItemView> CreateItem(enMapItemClassID id, basic_buffer& buffer) override {
        if (id != MIC_STATIC_OBJECT && id != MIC_MAGIC_OBJECT) return {};
        auto item = boost::make_shared<FuzzItem>();
        item->SetClassID(id);
        if (!item->OnSerialize(false, buffer)) return {};
        return item;
    }
};

std::vector<uint8_t> Save(MapContainer& map, size_t inputSize) {
    const MapCoordinate& c = map.GetMapCoordinate();
    std::vector<uint8_t> out(3 * size_t(c.GetMatrixWidth()) * c.GetMatrixHeight() + 2 * inputSize + 4096);
    basic_buffer buffer(out.data(), out.size());
    if (!map.SaveMap(buffer, false)) std::abort();
    out.resize(buffer.size());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MapLimits::s_maxWidth = 4096;
    MapLimits::s_maxHeight = 4096;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);  // a cursor needs memory even for an empty input
    basic_buffer in(bytes.data(), size);
    FuzzFactory factory;
    MapContainer map;
    if (!map.Create(nullptr, in, nullptr, &factory, "fuzz.map")) return 0;
    const std::vector<uint8_t> first = Save(map, size);
    MapContainer again;
    std::vector<uint8_t> copy = first;
    basic_buffer in2(copy.data(), copy.size());
    if (!again.Create(nullptr, in2, nullptr, &factory, "fuzz-saved.map")) std::abort();
    if (Save(again, first.size()) != first) std::abort();
    return 0;
}
