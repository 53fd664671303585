#pragma once
// A magic bound to its creature: it follows the creature, is drawn by the creature's own
// passes before or after its body, on the ground or topmost, and hands its follow-up
// magics back to the creature when it ends. It is never on the map.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Magic/MagicObject.h"

class CreatureView;

// Where the creature's passes draw an attached magic.
enum enAttachDrawOrder : int {
    ADO_BEFORE_BODY = 0,
    ADO_AFTER_BODY = 1,
    ADO_GROUND = 2,
    ADO_TOPMOST = 3,
    ADO_BY_DIRECTION = 4,  // after the body while the owner faces right to left, else before
};

class AttachMagicObject : public MagicObject {
public:
    explicit AttachMagicObject(CreatureView* owner);
    ~AttachMagicObject() override;
    // Drawn at the creature's origin handed on by its pass.
    void OnDraw(ICanvas* canvas, const XPoint& origin, unsigned long sort) override;
    // Attaches the follow-ups to the owner and leaves the owner's lists.
    void OnMagicEnd() override;

    using MagicObject::Create;
    bool Create(const std::string& id, long loops);
    // 0 to 3; the order by direction is resolved by the owner's direction.
    int GetDrawOrder();
    boost::shared_ptr<AttachMagicObject> GetSharedPtr();

private:
    int32_t m_drawOrder;
};

typedef boost::shared_ptr<AttachMagicObject> AttachMagicObjectPtr;

// Made under shared ownership with deferred deletion and created from its magic row;
// none for an unknown id.
boost::shared_ptr<AttachMagicObject> MakeAttachMagicObject(const std::string& id, CreatureView* owner, long loops);
