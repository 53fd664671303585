// Static bitmap images and the creature models of forms.
#include "GuiRefusals.h"
#include "IPY_GAMEGUI.h"
#include "ITrace.h"
#include "XMainWnd.h"
#include "XStaticBitmap.h"

namespace {

// Turns window marks passed in by the script into a bitmap control or a form and forwards one
// operation to it. Bitmap and Form do the lookup through GuiRefusals::WindowAs, handing it the
// operation's name and a mark text, and the callers take a null result as a refusal. A refused
// mark therefore makes a setter do nothing and a getter return zero. Nothing is kept here between
// calls. Form models are addressed by the form's mark plus the name given when the model was
// created.
XStaticBitmap* Bitmap(intptr_t mark, const char* op, const GuiMarkText& how = GuiMark::Null) {
    return GuiRefusals::WindowAs<XStaticBitmap>(mark, op, how, "XStaticBitmap", "");
}

// formMark is the default text for a refused mark; ChangFormModelPartRes passes InvalidForm
// instead.
XMainWnd* Form(intptr_t mark, const char* op, const GuiMarkText& how = GuiMark::formMark) {
    return GuiRefusals::WindowAs<XMainWnd>(mark, op, how, "XMainWnd");
}

// Constructing a std::string from a null pointer is undefined, so null becomes an empty string.
// The windows below cannot tell a null argument from "".
std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

// Rebuilds the script's points, in the order given, as the control's own stop type. An empty list
// is still handed over, so the control receives an empty path rather than no call.
void IPY_GAMEGUI::SetWndImageEffect(intptr_t mark, const std::vector<tagFlyWndPoint>& points) {
    XStaticBitmap* b = Bitmap(mark, "SetWndImageEffect", GuiMark::WndMark);
    if (!b) return;
    std::vector<tagWndImageEffect> stops;
    stops.reserve(points.size());
    for (const tagFlyWndPoint& p : points) {
        tagWndImageEffect e;
        e.posX = p.posX;
        e.posY = p.posY;
        e.pointStayTime = p.pointStayTime;
        e.flySpeed = p.flySpeed;
        e.pointScal = p.pointScal;
        e.scalSpeed = p.scalSpeed;
        e.pointRotation = p.pointRotation;
        e.rotationSpeed = p.rotationSpeed;
        e.pointAlpha = p.pointAlpha;
        e.alphaSpeed = p.alphaSpeed;
        // Not taken from the script's point: each stop is handed over with its tick at zero,
        // whatever the struct's default would be.
        e.arriveTick = 0;
        stops.push_back(e);
    }
    b->SetFlyImgEffectInfo(stops);
}

// The position goes over unchanged, negative values included; a limit would have to be applied by
// the control.
void IPY_GAMEGUI::SetImageStartXPos(intptr_t mark, int pos) {
    if (XStaticBitmap* b = Bitmap(mark, "SetImageStartXPos")) b->SetImageStartXPos(pos);
}

void IPY_GAMEGUI::SetImageStartYPos(intptr_t mark, int pos) {
    if (XStaticBitmap* b = Bitmap(mark, "SetImageStartYPos")) b->SetImageStartYPos(pos);
}

void IPY_GAMEGUI::SetIsShowImageCenter(intptr_t mark, bool center) {
    if (XStaticBitmap* b = Bitmap(mark, "SetIsShowImageCenter")) b->SetIsShowImageCenter(center);
}

void IPY_GAMEGUI::SetWndImageScrollSpeedX(intptr_t mark, float speed) {
    if (XStaticBitmap* b = Bitmap(mark, "SetWndImageScrollSpeedX")) b->SetXScrollSpeed(speed);
}

void IPY_GAMEGUI::SetWndImageScrollSpeedY(intptr_t mark, float speed) {
    if (XStaticBitmap* b = Bitmap(mark, "SetWndImageScrollSpeedY")) b->SetYScrollSpeed(speed);
}

// Speed comes before distance. Both are floats, so swapped arguments would still compile.
void IPY_GAMEGUI::MoveScrollXDistance(intptr_t mark, float speed, float distance) {
    if (XStaticBitmap* b = Bitmap(mark, "MoveScrollXDistance")) b->MoveScrollXDistance(speed, distance);
}

void IPY_GAMEGUI::MoveScrollYDistance(intptr_t mark, float speed, float distance) {
    if (XStaticBitmap* b = Bitmap(mark, "MoveScrollYDistance")) b->MoveScrollYDistance(speed, distance);
}

// 0 is also the answer for a refused mark, so the script cannot read it as proof that the image
// has not scrolled.
float IPY_GAMEGUI::GetScrollXDistance(intptr_t mark) {
    XStaticBitmap* b = Bitmap(mark, "GetScrollXDistance");
    return b ? b->GetScrollXDistance() : 0.0f;
}

float IPY_GAMEGUI::GetScrollYDistance(intptr_t mark) {
    XStaticBitmap* b = Bitmap(mark, "GetScrollYDistance");
    return b ? b->GetScrollYDistance() : 0.0f;
}

void IPY_GAMEGUI::SetWndImageBmpGroup(intptr_t mark, const char* chars, const char* folder, int align) {
    // The alignment is cast without a range check, so the control can receive a number that is no
    // named AlignStyle_X value.
    if (XStaticBitmap* b = Bitmap(mark, "SetWndImageBmpGroup"))
        b->SetBmpGroupInfo(Text(chars), Text(folder), AlignStyle_X(align));
}

// The name given here is the key that the other model calls use on the same form. Failure is
// traced but not returned, so the script cannot detect it from the call.
void IPY_GAMEGUI::CreateFormModel(intptr_t mark, const char* name, const char* creature, int x, int y, float scale) {
    XMainWnd* form = Form(mark, "CreateFormModel");
    if (!form) return;
    // The model is added before g_pTrace is tested; with the operands swapped, a missing trace
    // object would stop the model from being created.
    if (!form->AddFormMode(Text(name), Text(creature), XPoint(x, y), scale) && g_pTrace)
        g_pTrace->TraceErrorLn("%s model create failed! please check config.", Text(creature));
}

void IPY_GAMEGUI::DeleteFormModel(intptr_t mark, const char* name) {
    if (XMainWnd* form = Form(mark, "DeleteFormModel")) form->DeleteFormMode(Text(name));
}

// The action number is cast unchecked to the enum.
void IPY_GAMEGUI::SetFormModelAnimation(intptr_t mark, const char* name, int action, bool loop) {
    if (XMainWnd* form = Form(mark, "SetFormModelAnimation"))
        form->SetFormModelAction(Text(name), enCreatureAction(action), loop);
}

void IPY_GAMEGUI::SetFormModelDir(intptr_t mark, const char* name, int dir) {
    if (XMainWnd* form = Form(mark, "SetFormModelDir")) form->SetFormModelDir(Text(name), enCreatureDir(dir));
}

void IPY_GAMEGUI::SetFormModelPos(intptr_t mark, const char* name, int x, int y) {
    if (XMainWnd* form = Form(mark, "SetFormModelPos")) form->SetFormModelPos(Text(name), XPoint(x, y));
}

void IPY_GAMEGUI::ChangeFormModelPartColor(intptr_t mark, const char* name, int part, int red, int green, int blue) {
    XMainWnd* form = Form(mark, "ChangeFormModelPartColor");
    if (!form) return;
    // Keeps the low 8 bits of each channel, so values outside 0 to 255 wrap instead of being
    // clamped: 300 becomes 44 and -1 becomes 255.
    WPixel colour(red & 0xFF, green & 0xFF, blue & 0xFF);
    form->ChangeFormModelPartColor(Text(name), enCreaturePart(part), colour);
}

// A null resource reaches the form as an empty string, not as a skipped call.
void IPY_GAMEGUI::ChangFormModelPartRes(intptr_t mark, const char* name, int part, const char* resource) {
    if (XMainWnd* form = Form(mark, "ChangFormModelPartRes", GuiMark::InvalidForm))
        form->ChangeFormModelPartRes(Text(name), enCreaturePart(part), Text(resource));
}

void IPY_GAMEGUI::AddFormModelEffect(intptr_t mark, const char* name, const char* effect, int id, float scale,
                                     int dir) {
    if (XMainWnd* form = Form(mark, "AddFormModelEffect"))
        form->AddFormModelEffect(Text(name), Text(effect), id, scale, dir);
}

// Picks the effect by name alone; the id passed to AddFormModelEffect plays no part here.
void IPY_GAMEGUI::RemoveFormModelEffect(intptr_t mark, const char* name, const char* effect) {
    if (XMainWnd* form = Form(mark, "RemoveFormModelEffect")) form->RemoveFormModelEffect(Text(name), Text(effect));
}

void IPY_GAMEGUI::RemoveFormModelAllEffect(intptr_t mark, const char* name) {
    if (XMainWnd* form = Form(mark, "RemoveFormModelAllEffect")) form->RemoveFormModelAllEffect(Text(name));
}
