/*
 * Ties the names used in scene files to the UI's C++ types, their members and the methods that can
 * be called by name. It is one list of registrations, with the shared bases Graphic and Selectable
 * entered ahead of the types that build on them. The quoted names are the contract with existing
 * scene files: a C++ member can be renamed freely, a string here cannot.
 */
#include "engine/core/type_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_pass_through.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace engine {

void registerUiTypes(TypeRegistry& r) {
    r.type<Canvas>("Canvas")
        .field("sortOrder", &Canvas::sortOrder)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    // The tree walk in ui_tree.cpp reads alpha, blocksRaycasts and ignoreParentGroups;
    // interactable is not used there.
    r.type<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Has no fields because the clip comes from the object's own rectangle; the name alone lets a
    // scene attach it.
    r.type<RectMask>("RectMask");

    // The tint is left out: it is recomputed state that the draw list multiplies with this colour,
    // not scene data.
    r.type<Graphic>("Graphic")
        .field("color", &Graphic::color)
        .field("raycastTarget", &Graphic::raycastTarget);
    // The field is bound to the stored fillAmount_, while the operation goes through
    // setFillAmount, so a change to the setter doesn't reach values written through the field. The
    // names for imageType and fillMethod are in ui_enums.h; a new enumerator needs an entry there.
    r.type<Image>("Image")
        .base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("imageType", &Image::imageType)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount_)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .operation("setFillAmount", &Image::setFillAmount);
    r.type<Text>("Text")
        .base<Graphic>()
        .field("text", &Text::text)
        .field("fontStyle", &Text::fontStyle)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("lineSpacing", &Text::lineSpacing)
        .field("style", &Text::style);

    // Button, Dropdown and Scrollbar name this as their base, so the fields they share are listed
    // only here.
    r.type<Selectable>("Selectable")
        .field("interactable", &Selectable::interactable)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("normalColor", &Selectable::normalColor)
        .field("pressedColor", &Selectable::pressedColor)
        .field("disabledColor", &Selectable::disabledColor);
    r.type<Button>("Button")
        .base<Selectable>()
        .field("onClick", &Button::onClickBindings)
        .operation("click", &Button::click);
    // As with fillAmount, options and value are bound to the stored members, and setValue,
    // clearOptions and addOption are the routes through code.
    r.type<Dropdown>("Dropdown")
        .base<Selectable>()
        .field("captionText", &Dropdown::captionText)
        .field("itemTemplate", &Dropdown::itemTemplate)
        .field("options", &Dropdown::options_)
        .field("value", &Dropdown::value_)
        .field("onValueChanged", &Dropdown::onValueChangedBindings)
        .operation("setValue", &Dropdown::setValue)
        .operation("clearOptions", &Dropdown::clearOptions)
        .operation("addOption", &Dropdown::addOption)
        .operation("show", &Dropdown::show)
        .operation("hide", &Dropdown::hide);
    r.type<Scrollbar>("Scrollbar")
        .base<Selectable>()
        .field("handleRect", &Scrollbar::handleRect)
        .field("direction", &Scrollbar::direction)
        .field("numberOfSteps", &Scrollbar::numberOfSteps)
        .field("value", &Scrollbar::value_)
        .field("size", &Scrollbar::size_)
        .field("onValueChanged", &Scrollbar::onValueChangedBindings)
        .operation("setValue", &Scrollbar::setValue);
    // Not a Selectable, unlike the bars it refers to. The scroll position is offered only as two
    // operations, one per axis, and has no field of its own.
    r.type<ScrollRect>("ScrollRect")
        .field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("movementType", &ScrollRect::movementType)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
        .field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .operation("setHorizontalNormalizedPosition", &ScrollRect::setHorizontalNormalizedPosition)
        .operation("setVerticalNormalizedPosition", &ScrollRect::setVerticalNormalizedPosition);
    r.type<ScrollPassThrough>("ScrollPassThrough");
    // The layout operation is the same method that UiSystem::refresh calls for every collected
    // grid, so calling it by name arranges the cells without waiting for the end of the frame.
    r.type<GridLayoutGroup>("GridLayoutGroup")
        .field("padding", &GridLayoutGroup::padding)
        .field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("startCorner", &GridLayoutGroup::startCorner)
        .field("startAxis", &GridLayoutGroup::startAxis)
        .field("childAlignment", &GridLayoutGroup::childAlignment)
        .field("constraint", &GridLayoutGroup::constraint)
        .field("constraintCount", &GridLayoutGroup::constraintCount)
        .operation("layout", &GridLayoutGroup::layout);
}

} // namespace engine
