/*
 * Loads textures, sprites and text styles from JSON values and shares the results through one
 * AssetCache held as a service of the runtime. installUiAssetLoaders registers one loader per
 * type; texture and sprite paths are resolved against the given base, and sprites get their
 * texture from the same cache as plain textures. A loader that fails returns null and puts the
 * reason in the error string.
 */
#include "engine/ui/ui_assets.h"

#include "engine/core/field_traits.h"
#include "engine/core/runtime.h"
#include "engine/image/image_codec.h"
#include "engine/ui/asset_cache.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_style.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

// Only successful loads are cached, so a file that failed is tried again at the next request.
TexturePtr cachedTexture(Runtime& rt, const std::string& file, std::string& error) {
    AssetCache& cache = assetCache(rt);
    if (auto hit = cache.find(typeid(Texture2D), file)) return std::static_pointer_cast<Texture2D>(hit);
    TexturePtr t = loadTextureFile(file, error);
    if (t) cache.put(typeid(Texture2D), file, t);
    return t;
}

std::shared_ptr<void> loadTexture(Runtime& rt, const Json& j, const std::string& base, std::string& error) {
    std::string path;
    if (j.is_string())
        path = j.get<std::string>();
    else if (j.is_object() && j.contains("path") && j["path"].is_string())
        path = j["path"].get<std::string>();
    else {
        error = "a texture is a file path or {\"path\": ...}, got " + engine::preview(j);
        return nullptr;
    }
    return cachedTexture(rt, Runtime::assetPath(base, path), error);
}

// On failure `out` may be partly overwritten, so callers must drop it, as loadSprite does by
// returning.
bool readFloats(const Json& j, std::size_t n, float* out) {
    if (!j.is_array() || j.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

std::shared_ptr<void> loadSprite(Runtime& rt, const Json& j, const std::string& base, std::string& error) {
    // A bare path is shorthand for an object with just a texture, so the rest handles one form.
    Json d = j.is_string() ? Json{{"texture", j}} : j;
    if (!d.is_object() || !d.contains("texture") || !d["texture"].is_string()) {
        error =
            "a sprite is a file path or {\"texture\": path, \"rect\": [x,y,w,h], \"pivot\": [x,y]}, got " +
            engine::preview(j);
        return nullptr;
    }
    // Unknown keys are refused, so a misspelt "pivot" is reported instead of quietly giving a
    // centred sprite.
    for (auto& [k, v] : d.items())
        if (k != "texture" && k != "rect" && k != "pivot") {
            error = "unknown sprite key '" + k + "'";
            return nullptr;
        }
    std::string file = Runtime::assetPath(base, d["texture"].get<std::string>());
    // The key holds the rect and pivot as written, for example "a.png|[0,0,8,8]|", so several
    // sprites can be cut from one file. Leaving out the rect and spelling out the full one make
    // two entries.
    std::string key = file + "|" + (d.contains("rect") ? d["rect"].dump() : "") + "|" +
                      (d.contains("pivot") ? d["pivot"].dump() : "");
    AssetCache& cache = assetCache(rt);
    // A hit needs no further checks, because a sprite is stored only after its rect and pivot have
    // passed.
    if (auto hit = cache.find(typeid(Sprite), key)) return hit;
    TexturePtr tex = cachedTexture(rt, file, error);
    if (!tex) return nullptr;
    // Defaults used when the keys are absent: the whole texture and its centre.
    float r[4] = {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    float p[2] = {0.5f, 0.5f};
    if (d.contains("rect") && !readFloats(d["rect"], 4, r)) {
        error = "sprite of " + file + ": \"rect\" must be [x, y, width, height]";
        return nullptr;
    }
    if (d.contains("pivot") && !readFloats(d["pivot"], 2, p)) {
        error = "sprite of " + file + ": \"pivot\" must be [x, y]";
        return nullptr;
    }
    // Checked here because Sprite::create would silently clip the rectangle. Touching the far edge
    // is allowed: x 90 with width 10 fits a texture 100 wide.
    if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > static_cast<float>(tex->width()) ||
        r[1] + r[3] > static_cast<float>(tex->height())) {
        error = "sprite of " + file + ": rect " + engine::preview(d["rect"]) + " lies outside the " +
                std::to_string(tex->width()) + "x" + std::to_string(tex->height()) + " picture";
        return nullptr;
    }
    auto s = Sprite::create(tex, Rect{r[0], r[1], r[2], r[3]}, {p[0], p[1]});
    // Replaces the texture's name set by Sprite::create with the path as the JSON gives it.
    s->name = d["texture"].get<std::string>();
    cache.put(typeid(Sprite), key, s);
    return s;
}

// Updates a style already cached under the name in place, so labels holding it see the change, and
// keys left out keep their earlier values. A bare name met first caches an empty style that a
// later definition fills in. A style without a name gets an instance of its own and is not cached.
std::shared_ptr<void> loadStyle(Runtime& rt, const Json& j, const std::string&, std::string& error) {
    Json d = j.is_string() ? Json{{"name", j}} : j;
    if (!d.is_object()) {
        error = "a text style is a name or {\"name\": ..., \"fontSize\": n, \"fontStyle\": \"bold\"}, got " +
                engine::preview(j);
        return nullptr;
    }
    std::string name = d.value("name", std::string());
    AssetCache& cache = assetCache(rt);
    std::shared_ptr<TextStyle> style;
    if (!name.empty()) style = std::static_pointer_cast<TextStyle>(cache.find(typeid(TextStyle), name));
    if (!style) style = std::make_shared<TextStyle>();
    style->name = name;
    for (auto& [k, v] : d.items()) {
        if (k == "name") continue;
        if (k == "fontSize" && v.is_number_integer())
            style->fontSize = v.get<int>();
        else if (k == "fontStyle" && v.is_string() && (v == "normal" || v == "bold"))
            style->fontStyle = v == "bold" ? TextFontStyle::Bold : TextFontStyle::Normal;
        else {
            error = "text style '" + name + "': bad key or value '" + k + "': " + engine::preview(v);
            return nullptr;
        }
    }
    if (!name.empty()) cache.put(typeid(TextStyle), name, style);
    return style;
}

} // namespace

// Reads and decodes the file at each call without consulting the cache; cachedTexture adds the
// sharing.
TexturePtr loadTextureFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "can't open picture " + path;
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage d = decodeImage(bytes);
    if (!d) {
        error = "can't decode picture " + path + ": " + d.error;
        return nullptr;
    }
    // The name is the file name without folder or extension: "ui/play.png" gives "play".
    d.texture->name = std::filesystem::path(path).stem().string();
    return d.texture;
}

// Creates the cache on first use, so callers need no set order. The runtime's service keeps it
// alive, and the returned reference relies on that.
AssetCache& assetCache(Runtime& rt) {
    if (AssetCache* c = rt.service<AssetCache>()) return *c;
    rt.setService(std::make_shared<AssetCache>());
    return *rt.service<AssetCache>();
}

void installUiAssetLoaders(Runtime& rt) {
    assetCache(rt);
    // The loaders keep this plain pointer, so the runtime must stay at the same address for as
    // long as they can be called.
    Runtime* r = &rt;
    rt.registerAssetLoader(typeid(Texture2D), [r](const Json& j, const std::string& base, std::string& err) {
        return loadTexture(*r, j, base, err);
    });
    rt.registerAssetLoader(typeid(Sprite), [r](const Json& j, const std::string& base, std::string& err) {
        return loadSprite(*r, j, base, err);
    });
    rt.registerAssetLoader(typeid(TextStyle), [r](const Json& j, const std::string& base, std::string& err) {
        return loadStyle(*r, j, base, err);
    });
}

} // namespace engine
