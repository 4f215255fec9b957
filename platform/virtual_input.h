#pragma once
// VirtualInput: named virtual axes, each a value from -1 to 1, that on-screen controls (a joystick)
// write and components read ("Horizontal1", "Vertical1"). Axis names are case-sensitive.
//
// The state is process-wide, like the input of a phone engine; the runtime resets it when it is torn
// down so every run starts with no axes. Main thread only.

#include <string_view>

namespace engine {

class VirtualInput {
  public:
    /// Adds an axis at 0. Returns false, logging a line, if an axis of that name is already registered.
    static bool registerAxis(std::string_view name);
    /// Removes the axis; reading it gives 0 from then on. Unknown names are ignored.
    static void unregisterAxis(std::string_view name);
    /// True if an axis of that name is registered.
    static bool axisExists(std::string_view name);

    /// Writes the axis, clamped to -1...1 (NaN counts as 0, said once per axis); an axis not yet
    /// registered is added.
    static void setAxis(std::string_view name, float value);
    /// The axis value; 0 for an axis that is not registered.
    static float axis(std::string_view name);

    /// Removes every axis.
    static void reset();
};

} // namespace engine
