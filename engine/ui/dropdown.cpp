/*
 * Keeps a chosen index within the option list and shows that option's text on the caption. Opening
 * the list copies the item template once per option and gives each copy a click listener that
 * closes the list and then sets the value. The copies held in items_ are also what marks the list
 * as open.
 */
#include "engine/ui/dropdown.h"

#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace engine {

int Dropdown::clampValue(int v) const {
    // Tested first because clamp needs an upper bound no lower than 0. With three options, 5
    // becomes 2 and -1 becomes 0.
    if (options_.empty()) return 0;
    return std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::clearOptions() {
    // Open rows carry indices into the old options, so they go before the options do.
    hide();
    options_.clear();
    value_ = 0;
    refreshShownValue();
}

void Dropdown::addOption(const std::string& text) {
    options_.push_back(text);
    refreshShownValue();
}

void Dropdown::addOptions(const std::vector<std::string>& texts) {
    options_.insert(options_.end(), texts.begin(), texts.end());
    refreshShownValue();
}

void Dropdown::setValue(int v) {
    int before = value_;
    setValueWithoutNotify(v);
    // Compared after clamping: with three options and value 2, setting 7 gives 2 again and raises
    // nothing.
    if (value_ == before) return;
    // A binding may destroy this drop-down, so self is tested before the event is raised.
    Ref<Dropdown> self(this);
    invokeAll(onValueChangedBindings, "drop-down '" + object().path() + "'",
              static_cast<std::int64_t>(value_));
    if (self) onValueChanged.raise(value_);
}

void Dropdown::setValueWithoutNotify(int v) {
    value_ = clampValue(v);
    refreshShownValue();
}

void Dropdown::refreshShownValue() {
    if (Text* t = captionText.get())
        t->text = options_.empty() ? std::string() : options_[static_cast<std::size_t>(clampValue(value_))];
}

void Dropdown::onCreate() {
    value_ = clampValue(value_);
    refreshShownValue();
}

void Dropdown::show() {
    SceneObject* tmpl = itemTemplate.get();
    if (isShown() || !tmpl || !isInteractable()) return;
    Runtime& rt = *object().runtime();
    for (std::size_t i = 0; i < options_.size(); ++i) {
        SceneObject& item = rt.instantiate(*tmpl, tmpl->parent());
        item.setName("Item " + std::to_string(i) + ": " + options_[i]);
        // The rows stack downwards from where the template sits.
        if (RectTransform* r = item.rectTransform(); r && tmpl->rectTransform()) {
            RectTransform& t = *tmpl->rectTransform();
            // With the template at y 0 and 30 high, row 2 lands at y -60.
            r->setAnchoredPosition(t.anchoredPosition() - glm::vec2(0, static_cast<float>(i) * t.size().y));
        }
        if (Text* t = item.getComponentInChildren<Text>(true)) t->text = options_[i];
        Button* b = item.getComponent<Button>();
        if (!b) b = &item.addComponent<Button>();
        int index = static_cast<int>(i);
        // The listener lives in the row's button, not here, so it holds a reference it can test
        // and its own copy of the index.
        Ref<Dropdown> self(this);
        b->onClick.add([self, index] {
            if (!self) return;
            // Closing first lets value listeners see a closed list, and leaves setValue, whose
            // listeners may destroy the drop-down, as the last use of self.
            self->hide();
            self->setValue(index);
        });
        item.setActive(true);
        items_.emplace_back(&item);
    }
}

void Dropdown::hide() {
    if (items_.empty()) return;
    Runtime* rt = object().runtime();
    for (auto& i : items_)
        if (SceneObject* o = i.get()) {
            // Takes the row out of use at once, whenever the destroy takes effect; without a
            // runtime, this is all that happens to it.
            o->setActive(false);
            if (rt) rt->destroy(*o);
        }
    items_.clear();
}

void Dropdown::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    if (isShown())
        hide();
    else
        show();
}

} // namespace engine
