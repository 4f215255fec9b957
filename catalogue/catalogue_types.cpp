/*
 * Makes the catalogue's components known to the engine's type registry. registerCatalogueTypes is
 * the way in and hands the same registry to three helpers, grouped by loaders, grid layouts and
 * smaller screen parts. Each entry ties a text name to a class, a data member or a method. The
 * compiler checks the member pointers but not the texts, so a text has to change together with
 * whatever refers to it by name.
 */
#include "catalogue/catalogue_types.h"

#include "catalogue/btn_category_layout.h"
#include "catalogue/exit_prompt.h"
#include "catalogue/layout_control.h"
#include "catalogue/load_alldata.h"
#include "catalogue/load_alldata2.h"
#include "catalogue/load_alldata3.h"
#include "catalogue/open_link.h"
#include "catalogue/play_bgm.h"
#include "catalogue/scroolable.h"
#include "catalogue/view_content.h"

namespace {
// The catalogue loaders and the product detail.
void registerLoaders(engine::TypeRegistry& r) {
    // The three loaders expose the same two field names, but each entry points at its own class's
    // members.
    r.type<loadAlldata2>("loadAlldata2")
        .field("MD", &loadAlldata2::MD)
        .field("dataAllwww", &loadAlldata2::dataAllwww);
    r.type<loadAlldata3>("loadAlldata3")
        .field("MD", &loadAlldata3::MD)
        .field("dataAllwww", &loadAlldata3::dataAllwww);
    r.type<loadAlldata>("loadAlldata")
        .field("MD", &loadAlldata::MD)
        .field("dataAllwww", &loadAlldata::dataAllwww);
    r.type<viewContent>("viewContent")
        .field("MD", &viewContent::MD)
        .field("detailImage", &viewContent::detailImage)
        .field("detailNavigator", &viewContent::detailNavigator);
}

// The two layout fitters of the product grid.
void registerLayouts(engine::TypeRegistry& r) {
    // Values given for Gl and parentObj are replaced when onCreate runs, so the four factors and
    // setup are what a scene can usefully configure.
    r.type<layoutControl>("layoutControl")
        .field("Gl", &layoutControl::Gl)
        .field("cellsizeX", &layoutControl::cellsizeX)
        .field("cellsizeY", &layoutControl::cellsizeY)
        .field("spasingY", &layoutControl::spasingY)
        .field("spasingX", &layoutControl::spasingX)
        .field("parentObj", &layoutControl::parentObj)
        .field("setup", &layoutControl::setup)
        .operation("layoutEdit", &layoutControl::layoutEdit);
    // The type name differs from layoutControl in the case of its c as well as in the digit.
    // parentObj has to be supplied through this field, because onCreate fills only Gl; without it
    // sizeGrid logs a line and leaves the grid alone.
    r.type<layoutcontrol2>("layoutcontrol2")
        .field("Gl", &layoutcontrol2::Gl)
        .field("cellsizeX", &layoutcontrol2::cellsizeX)
        .field("cellsizeY", &layoutcontrol2::cellsizeY)
        .field("spasingY", &layoutcontrol2::spasingY)
        .field("spasingX", &layoutcontrol2::spasingX)
        .field("parentObj", &layoutcontrol2::parentObj)
        .field("setup", &layoutcontrol2::setup)
        .operation("layoutEdit", &layoutcontrol2::layoutEdit);
}

// The screens' smaller parts: scrolling, links, the exit prompt, music, the category buttons.
void registerScreenParts(engine::TypeRegistry& r) {
    r.type<scroolable>("scroolable").field("handle", &scroolable::handle).field("val", &scroolable::val);
    // Operations are called by text, in the form category_list.cpp uses for
    // "LocalizedOptions.apply".
    r.type<OpenLink>("OpenLink").operation("OpenMyLink", &OpenLink::OpenMyLink);
    // openExitMenu is live state as well as a field: set on from the start, it shows the prompt in
    // the first GUI pass.
    r.type<backExit>("backExit")
        .field("textureExit", &backExit::textureExit)
        .field("openExitMenu", &backExit::openExitMenu)
        .field("countExit", &backExit::countExit);
    r.type<exitMenu>("exitMenu")
        .field("openExitMenu", &exitMenu::openExitMenu)
        .field("countExit", &exitMenu::countExit)
        .field("textureExit", &exitMenu::textureExit);
    r.type<playBGM>("playBGM").field("audioBGM", &playBGM::audioBGM).field("ac", &playBGM::ac);
    // GO is left out because pilihCategory clears and refills it on each accepted press. The
    // operation takes the category as its text argument.
    r.type<BtnCategoryLayout>("BtnCategoryLayout")
        .field("MD", &BtnCategoryLayout::MD)
        .field("list", &BtnCategoryLayout::list)
        .field("TextSprites", &BtnCategoryLayout::TextSprites)
        .field("sb", &BtnCategoryLayout::sb)
        .operation("pilihCategory", &BtnCategoryLayout::pilihCategory);
}
} // namespace

// A new component type has to be added to one of these three helpers to be registered here.
void registerCatalogueTypes(engine::TypeRegistry& r) {
    registerLoaders(r);
    registerLayouts(r);
    registerScreenParts(r);
}
