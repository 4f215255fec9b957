/*
 * Describes the composer's components to the engine's type registry, so that scene files can
 * create them, fill their fields and call their operations. Each chain ties a text name to a
 * member pointer. registerComposerTypes is the entry point and runs four file-local groups, one
 * after the other, on the same registry.
 */
#include "composer/composer_types.h"

#include "catalogue/btn_category_layout.h"
#include "composer/composer_screen.h"
#include "composer/design_capture.h"
#include "composer/design_preview.h"
#include "composer/drag_hendeler.h"
#include "composer/layout_rects.h"
#include "composer/notice_spot.h"
#include "composer/panel_fit.h"
#include "composer/pilih_object.h"
#include "composer/slot.h"
#include "composer/typed_text.h"
#include "engine/core/type_registry.h"

namespace {

// The design items: the list they are picked from, their drag and their slots.
void registerItemTypes(engine::TypeRegistry& r) {
    // The strings are the names that scene data uses, independent of the C++ identifiers. Renaming
    // a member needs only its pointer changed here; changing a string also needs the scene files
    // that use it changed.
    r.type<pilihObject>("pilihObject")
        .field("pilih", &pilihObject::pilih)
        .field("categori", &pilihObject::categori)
        .field("PopUp", &pilihObject::PopUp)
        .field("bgCrop", &pilihObject::bgCrop)
        .operation("pilihObjectDrag", &pilihObject::pilihObjectDrag)
        .operation("ResetObj", &pilihObject::ResetObj)
        .operation("gantiWarnabackground", &pilihObject::gantiWarnabackground)
        .operation("ActivePopUp", &pilihObject::ActivePopUp)
        .operation("closePopUp", &pilihObject::closePopUp);
    // No operations are listed, because the drag callbacks drive this component. posEnd and RotEnd
    // are registered like the other fields, yet storeEnd and clearEnd overwrite them at the end of
    // a drag.
    r.type<dragHendeler>("dragHendeler")
        .field("startPosition", &dragHendeler::startPosition)
        .field("PO", &dragHendeler::PO)
        .field("startParent", &dragHendeler::startParent)
        .field("delPopUp", &dragHendeler::delPopUp)
        .field("tempParent", &dragHendeler::tempParent)
        .field("sr", &dragHendeler::sr)
        .field("posEnd", &dragHendeler::posEnd)
        .field("RotEnd", &dragHendeler::RotEnd);
    r.type<slot>("slot")
        .field("emptySlot", &slot::emptySlot)
        .field("slotItem", &slot::slotItem)
        .field("targetParent", &slot::targetParent)
        .field("grup", &slot::grup)
        .field("posStart", &slot::posStart);
}

void registerLayoutTypes(engine::TypeRegistry& r) {
    // sizeRect and layoutMarkerAR both have xcs, ycs and heightSize, but each chain binds the
    // members of its own class, so a change to one type's list does not reach the other.
    r.type<sizeRect>("sizeRect")
        .field("xcs", &sizeRect::xcs)
        .field("ycs", &sizeRect::ycs)
        .field("heightSize", &sizeRect::heightSize);
    r.type<layoutMarkerAR>("layoutMarkerAR")
        .field("glg", &layoutMarkerAR::glg)
        .field("xcs", &layoutMarkerAR::xcs)
        .field("ycs", &layoutMarkerAR::ycs)
        .field("xsp", &layoutMarkerAR::xsp)
        .field("ysp", &layoutMarkerAR::ysp)
        .field("heightSize", &layoutMarkerAR::heightSize);
    r.type<posImage>("posImage").field("rectt", &posImage::rectt).field("rect2", &posImage::rect2);
}

// The screen itself, its typed text and the 3D preview.
void registerScreenTypes(engine::TypeRegistry& r) {
    // The order of entries matters in these lists: trans2d and trans3d are paired by index, and
    // obj is read by fixed positions 0, 1 and 2.
    r.type<previewImg>("previewImg")
        .field("trans3d", &previewImg::trans3d)
        .field("trans2d", &previewImg::trans2d)
        .field("cam", &previewImg::cam)
        .field("obj", &previewImg::obj)
        .operation("previewBaju", &previewImg::previewBaju)
        .operation("previewBajuClose", &previewImg::previewBajuClose);
    // open and close take no argument, while hide receives the object to hide from its caller;
    // operation accepts both shapes.
    r.type<composerScreen>("composerScreen")
        .field("panel", &composerScreen::panel)
        .field("firstTab", &composerScreen::firstTab)
        .field("firstCategory", &composerScreen::firstCategory)
        .operation("open", &composerScreen::open)
        .operation("close", &composerScreen::close)
        .operation("hide", &composerScreen::hide);
    r.type<typedText>("typedText")
        .field("label", &typedText::label)
        .field("box", &typedText::box)
        .field("placeholder", &typedText::placeholder)
        .field("maxLength", &typedText::maxLength)
        .field("typingColour", &typedText::typingColour)
        .field("typing", &typedText::typing)
        .operation("focus", &typedText::focus);
    r.type<NoticeSpot>("NoticeSpot").field("panels", &NoticeSpot::panels).field("below", &NoticeSpot::below);
    r.type<PanelFit>("PanelFit").field("reference", &PanelFit::reference);
}

void registerCaptureTypes(engine::TypeRegistry& r) {
    // MD and GO are public but not registered: onStart looks MD up and unpickAll refills GO. width
    // and height are registered, but designArea overwrites them at each capture. listMarker is
    // read by position, the list first and the shirt second.
    r.type<getScreenspace>("getScreenspace")
        .field("PImg", &getScreenspace::PImg)
        .field("loading", &getScreenspace::loading)
        .field("rectT", &getScreenspace::rectT)
        .field("width", &getScreenspace::width)
        .field("height", &getScreenspace::height)
        .field("PO", &getScreenspace::PO)
        .field("instruction", &getScreenspace::instruction)
        .field("savednotif", &getScreenspace::savednotif)
        .field("Preview", &getScreenspace::Preview)
        .field("pm", &getScreenspace::pm)
        .field("pmInput", &getScreenspace::pmInput)
        .field("dragInfo", &getScreenspace::dragInfo)
        .field("listMarker", &getScreenspace::listMarker)
        .operation("takeScreenshootFcn", &getScreenspace::takeScreenshootFcn)
        .operation("sampleFcn", &getScreenspace::sampleFcn)
        .operation("cancelbtnFcn", &getScreenspace::cancelbtnFcn);
}

} // namespace

// No type appears in two groups, so one call registers each of them once. A new composer component
// belongs in one of the groups.
void registerComposerTypes(engine::TypeRegistry& r) {
    registerItemTypes(r);
    registerLayoutTypes(r);
    registerScreenTypes(r);
    registerCaptureTypes(r);
}
