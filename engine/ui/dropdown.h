#pragma once
// Dropdown: a choice among text options. The caption label shows the chosen option. A click opens
// the list: one copy of `itemTemplate` (an inactive object with a Text below it) per option, placed
// under the template's parent; clicking a copy chooses it and closes the list, clicking the drop-down
// again closes it too. Listeners: onValueChanged (code) and "onValueChanged" bindings (file, first).

#include "engine/core/event.h"
#include "engine/ui/operation_binding.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"

#include <string>
#include <vector>

namespace engine {

class Text;

class Dropdown : public Selectable, public PointerClickHandler {
  public:
    Ref<Text> captionText;
    Ref<SceneObject> itemTemplate;
    Event<int> onValueChanged;
    std::vector<OperationBinding> onValueChangedBindings;

    const std::vector<std::string>& options() const { return options_; }
    /// Removes every option; the value becomes 0 without raising the event.
    void clearOptions();
    void addOption(const std::string& text);
    void addOptions(const std::vector<std::string>& texts);

    int value() const { return value_; }
    /// Clamps to the options (0 when there are none); raises onValueChanged when the value changed.
    void setValue(int v);
    void setValueWithoutNotify(int v);
    /// Puts the chosen option's text on the caption.
    void refreshShownValue();

    bool isShown() const { return !items_.empty(); }
    void show();
    void hide();

    void onCreate() override;
    void onDisable() override { hide(); }
    void onPointerClick(PointerEventData& e) override;

  private:
    friend void registerUiTypes(TypeRegistry&);
    int clampValue(int v) const;
    std::vector<std::string> options_;
    int value_ = 0;
    std::vector<Ref<SceneObject>> items_;
};

} // namespace engine
