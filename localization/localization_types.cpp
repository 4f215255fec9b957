/*
 * Binds text names to members of four localisation components, so code that holds only a name can
 * reach the matching field or operation. registerLocalizationTypes is the entry point and hands
 * one registry to every registration, the LangGenerator one through a helper. The registry is
 * given the strings and not the C++ identifiers, so a member can be renamed in C++ while its
 * string stays the same.
 */
#include "localization/localization_types.h"

#include "localization/lang_generator.h"
#include "localization/localized_options.h"
#include "localization/pilih_btn.h"
#include "localization/replace_ui.h"

namespace {
// Each entry pairs a string with a member pointer: removing a member from LangGenerator stops the
// build here, while a misspelt string still compiles.
void registerLangGenerator(engine::TypeRegistry& r) {
    r.type<LangGenerator>("LangGenerator")
        .field("starts", &LangGenerator::starts)
        .field("DataJsonLang", &LangGenerator::DataJsonLang)
        .field("token", &LangGenerator::token)
        .field("widthText", &LangGenerator::widthText)
        .field("cnvs", &LangGenerator::cnvs)
        .field("AlihBahasa", &LangGenerator::AlihBahasa)
        .field("inst", &LangGenerator::inst)
        .field("popup", &LangGenerator::popup)
        .field("load", &LangGenerator::load)
        .field("ParentDummyObjBtn", &LangGenerator::ParentDummyObjBtn)
        .field("roudedObj", &LangGenerator::roudedObj)
        .operation("GetBtnLang", &LangGenerator::GetBtnLang)
        .operation("roundedFunction", &LangGenerator::roundedFunction)
        .operation("gantibahasa", &LangGenerator::gantibahasa)
        .operation("closed", &LangGenerator::closed)
        .operation("callLanguage", &LangGenerator::callLanguage)
        .operation("checkkoneksi", &LangGenerator::checkkoneksi)
        .operation("checkdefault", &LangGenerator::checkdefault);
}
} // namespace

void registerLocalizationTypes(engine::TypeRegistry& r) {
    registerLangGenerator(r);
    r.type<ReplaceUI>("ReplaceUI")
        .field("key", &ReplaceUI::key)
        .field("arabicStyle", &ReplaceUI::arabicStyle)
        .field("CurentLanguage", &ReplaceUI::CurentLanguage)
        .field("persistentpath", &ReplaceUI::persistentpath)
        .field("getpersistentpath", &ReplaceUI::getpersistentpath)
        .field("textTmpUi", &ReplaceUI::textTmpUi)
        .field("QData", &ReplaceUI::QData)
        .operation("ReplaceTextComponent", &ReplaceUI::ReplaceTextComponent)
        .operation("SetRTL", &ReplaceUI::SetRTL);
    // onEnable has no entry; it is a virtual override and calls apply itself.
    r.type<LocalizedOptions>("LocalizedOptions")
        .field("keys", &LocalizedOptions::keys)
        .operation("apply", &LocalizedOptions::apply);
    r.type<pilihBtn>("pilihBtn")
        .field("Lg", &pilihBtn::Lg)
        .operation("roundedFunction", &pilihBtn::roundedFunction);
}
