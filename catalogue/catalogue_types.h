#pragma once
// The catalogue's component types for scene files: the list loaders, the detail viewer and the
// layout widgets.

namespace engine {
class TypeRegistry;
}

/// Registers loadAlldata2, loadAlldata3, loadAlldata, viewContent, layoutControl, layoutcontrol2,
/// scroolable, OpenLink, backExit, exitMenu, playBGM and BtnCategoryLayout.
void registerCatalogueTypes(engine::TypeRegistry& r);
