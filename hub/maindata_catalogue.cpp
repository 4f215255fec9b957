// The hub's catalogue actions: screens, category, page, product, favourite.

#include "hub/decimal_number.h"
#include "hub/favourites.h"
#include "hub/maindata.h"
#include "hub/storage_paths.h"

#include "engine/web/web_request.h"
#include "platform/file_system.h"

namespace {
// Keep is the third answer a bool could not give: the screen stays as earlier actions left it.
enum class Screen { On, Off, Keep };

struct MenuState {
    Screen menu1, menu2, menu3, menu4, menu5, menu6, pagination;
};

// Rows are the menu options 0-3.
constexpr MenuState kMenuStates[] = {
    {Screen::On, Screen::Off, Screen::Off, Screen::Keep, Screen::Keep, Screen::Off, Screen::Keep},
    {Screen::Off, Screen::On, Screen::On, Screen::On, Screen::Off, Screen::Off, Screen::Keep},
    {Screen::Off, Screen::On, Screen::On, Screen::On, Screen::Off, Screen::Off, Screen::On},
    {Screen::Off, Screen::On, Screen::On, Screen::Off, Screen::Off, Screen::On, Screen::Off},
};
} // namespace

// An option outside 0-3 returns before the table is indexed. Otherwise the loader starts first,
// then the option's row is applied: option 2 hides menus 1, 5 and 6 and shows 2, 3, 4 and the
// pagination.
void maindata::openMenu(int menuOpt) {
    if (menuOpt < 0 || menuOpt > 3) return;
    // Option 1 always loads; going back to the list (2) only reloads the favourites, whose content may
    // have changed on the detail screen.
    if (menuOpt == 1)
        startLoader(favorite ? wwwObjData2 : wwwObjData, favorite ? "wwwObjData2" : "wwwObjData");
    if (menuOpt == 2 && favorite) startLoader(wwwObjData2, "wwwObjData2");

    const MenuState& s = kMenuStates[menuOpt];
    // The position in this array gives the showMenu index (screens[0] is menu 1), so the order
    // must follow the menu numbers.
    const Screen screens[] = {s.menu1, s.menu2, s.menu3, s.menu4, s.menu5, s.menu6};
    for (int i = 0; i < 6; ++i)
        if (screens[i] != Screen::Keep) showMenu(i + 1, screens[i] == Screen::On);
    if (s.pagination != Screen::Keep) show(pagination, s.pagination == Screen::On, "pagination");
}

// Makes a new instance of the template on each call. An unset template is logged under its field
// name and the caller carries on.
void maindata::startLoader(const engine::Ref<engine::Transform>& loader, const char* field) {
    if (!loader) {
        engine::Log::write(std::string("maindata: the loader template '") + field +
                           "' is not set in the scene");
        return;
    }
    engine::instantiate(*loader);
}

// Entry 0 is the unfiltered list and 1 the favourites; from 2 on an entry stands for
// categoriesId[v - 2], so 3 picks categoriesId[1].
void maindata::changeCategory() {
    if (!DropDownObj) {
        engine::Log::write("maindata: 'DropDownObj' is not set in the scene");
        return;
    }
    const int v = DropDownObj->value();
    // Set before the returns below, because openMenu later chooses its loader by this flag when a
    // page button is pressed.
    favorite = v == 1;
    if (v == 1) return listFirstPage("", wwwObjData2, "wwwObjData2");
    if (v == 0) return listFirstPage("", wwwObjData, "wwwObjData");
    // A negative value wraps to a huge index in this cast, so the check below also tests v itself.
    const auto index = static_cast<std::size_t>(v - 2);
    if (v < 2 || index >= categoriesId.size()) {
        engine::Log::write("maindata: category entry " + std::to_string(v) + " has no category id (" +
                           std::to_string(categoriesId.size()) + " known)");
        return;
    }
    // Choosing the same category again keeps the current page. Entries 0 and 1 clear the filter,
    // so going from them to a non-empty category id still loads.
    if (categoriesId[index] == filterCategory) return;
    listFirstPage(categoriesId[index], wwwObjData, "wwwObjData");
}

void maindata::listFirstPage(std::string category, const engine::Ref<engine::Transform>& loader,
                             const char* field) {
    // Page and filter must be set before the loader is instantiated, so that it starts with the
    // new selection in place.
    page = 0;
    filterCategory = std::move(category);
    startLoader(loader, field);
}

void maindata::pageButton(engine::Text* txt) {
    if (!txt) {
        engine::Log::write("maindata.pageButton: no page label given");
        return;
    }
    auto n = hub::parseDecimalInt(txt->text);
    if (!n) {
        engine::Log::write("maindata.pageButton: the page label '" + txt->text + "' on '" +
                           txt->object().path() + "' is not a decimal number");
        return;
    }
    // Labels count from 1 and page from 0: label "3" gives page 2, and pressing it again loads
    // nothing.
    if (*n == page + 1) return;
    page = *n - 1;
    openMenu(1);
}

void maindata::brandButton(engine::SceneObject* obj) {
    if (!obj) {
        engine::Log::write("maindata.brandButton: no brand object given");
        return;
    }
    brand = obj->name();
    if (DropDownObj)
        DropDownObj->setValue(0);
    else
        engine::Log::write("maindata: 'DropDownObj' is not set in the scene");
}

void maindata::viewContent(engine::SceneObject* btn) {
    if (!btn) {
        engine::Log::write("maindata.viewContent: no product button given");
        return;
    }
    // The button's object name carries the product id. It is parsed before any screen changes, so
    // a bad name leaves the list as it was.
    auto id = hub::parseDecimalInt(btn->name());
    if (!id) {
        engine::Log::write("maindata.viewContent: the product button '" + btn->path() +
                           "' is not named by a decimal product id");
        return;
    }
    show(pagination, false, "pagination");
    showMenu(5, true);
    showMenu(4, false);
    posData = *id;
    // The id is kept as text too, since toggleFavourite looks the product up in the list by this
    // string.
    productID = btn->name();
    startLoader(wwwViewData, "wwwViewData");
}

void maindata::nextObj(int typeBtn) {
    actionView = typeBtn != 0 ? "prev" : "next";
    startLoader(wwwViewData, "wwwViewData");
}

engine::TaskHandle maindata::lovedBtn() {
    return startTask(toggleFavourite());
}

void maindata::showLoved(bool favourite) {
    if (!loved) {
        engine::Log::write("maindata: 'loved' is not set in the scene");
        return;
    }
    if (auto* no = loved->child(0)) no->setActive(!favourite);
    if (auto* yes = loved->child(1)) yes->setActive(favourite);
}

// Reads the brand's favourites file, flips the selected product in it, updates the icon and writes
// the list back. A failed or empty read ends the task with the file and icon unchanged.
engine::Task maindata::toggleFavourite() {
    if (productID.empty()) {
        engine::Log::write("maindata.lovedBtn: no product is selected");
        co_return;
    }
    const std::string name = hub::favouritesFileName(brand);
    // The same file is addressed twice: by plain path for the existence check and the writes, by
    // URL under offlinePath for the read.
    const std::string file = thumbTexPath + name;
    // On first use the file is created with the sentinel text, so that the request below has
    // something to read.
    if (!engine::FileSystem::fileExists(file)) {
        if (auto made = engine::FileSystem::writeText(file, hub::kFavouritesSentinel); !made)
            engine::Log::write(made.error);
    }
    auto read = engine::WebRequest::get(hub::fileInFolderUrl(offlinePath, name));
    co_await read;
    if (read.failed()) {
        engine::Log::write("maindata.lovedBtn: " + read.error());
        co_return;
    }
    const std::string text = read.text();
    if (text.empty()) co_return;

    auto toggled = hub::toggleFavourite(text, productID);
    showLoved(toggled.favourite);
    // Atomic: a failed write leaves the earlier list whole.
    if (auto wrote = engine::FileSystem::writeText(file, toggled.text); !wrote)
        engine::Log::write(wrote.error);
}
