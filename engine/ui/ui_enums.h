#pragma once
// Small enumerations shared by the UI components, the draw list and the immediate-mode GUI.

#include "engine/core/type_registry.h"

namespace engine {

/// How an Image shows its sprite: whole, or only the part its fill amount leaves.
enum class ImageType { Simple, Filled };
/// Which part a fill amount keeps. Origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
/// Radial360 0 bottom, 1 right, 2 top, 3 left (Radial90/180 use the corners/edges in the same turn).
enum class ImageFillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
enum class TextFontStyle { Normal, Bold };
/// Where a text block sits inside its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
/// How an immediate-mode GUI texture fits its rectangle.
enum class GuiScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

template <> struct EnumNames<ImageType> {
    static std::vector<std::pair<std::string, ImageType>> names() {
        return {{"simple", ImageType::Simple}, {"filled", ImageType::Filled}};
    }
};
template <> struct EnumNames<ImageFillMethod> {
    static std::vector<std::pair<std::string, ImageFillMethod>> names() {
        return {{"horizontal", ImageFillMethod::Horizontal},
                {"vertical", ImageFillMethod::Vertical},
                {"radial90", ImageFillMethod::Radial90},
                {"radial180", ImageFillMethod::Radial180},
                {"radial360", ImageFillMethod::Radial360}};
    }
};
template <> struct EnumNames<TextFontStyle> {
    static std::vector<std::pair<std::string, TextFontStyle>> names() {
        return {{"normal", TextFontStyle::Normal}, {"bold", TextFontStyle::Bold}};
    }
};
template <> struct EnumNames<TextAnchor> {
    static std::vector<std::pair<std::string, TextAnchor>> names() {
        return {{"upperLeft", TextAnchor::UpperLeft},       {"upperCenter", TextAnchor::UpperCenter},
                {"upperRight", TextAnchor::UpperRight},     {"middleLeft", TextAnchor::MiddleLeft},
                {"middleCenter", TextAnchor::MiddleCenter}, {"middleRight", TextAnchor::MiddleRight},
                {"lowerLeft", TextAnchor::LowerLeft},       {"lowerCenter", TextAnchor::LowerCenter},
                {"lowerRight", TextAnchor::LowerRight}};
    }
};

/// Horizontal share of an anchor: 0 left, 0.5 centre, 1 right.
inline float anchorX(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
/// Vertical share of an anchor measured from the top: 0 upper, 0.5 middle, 1 lower.
inline float anchorFromTop(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

} // namespace engine
