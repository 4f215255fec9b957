/*
 * Fills a folder with fixed data for the server tests, so that they can expect exact bodies,
 * counts and sizes. The caller owns the folder and has to keep it while a server reads from it.
 */
#include "fixture_data.h"

#include "server/digest.h"

namespace backend::test {

void writeFixtureData(const TempDir& dir) {
    // Tests count on these entries, such as the three products of brand 1, so adding one changes
    // their expected answers. Between them the products cover a line break, non-ASCII letters,
    // empty texts and an empty images list.
    dir.write("catalogue.json", R"({
  "brands": [{"id": "1", "name": "Originals"}, {"id": "2", "name": "Kids"}],
  "categories": [{"id": "10", "name": "Shirts"}, {"id": "20", "name": "Caps"}, {"id": "30", "name": "Mugs"}],
  "products": [
    {"id": 12, "brand": "1", "category": "10", "title": "Siren Tee", "subtitle": "IDR 149.000",
     "description": "Wagon print.\nTwo lines.", "link": "https://shop.example/12",
     "image": "siren.jpg", "images": ["siren.jpg", "siren_back.png"]},
    {"id": 15, "brand": "2", "category": "20", "title": "Kid Cap", "subtitle": "IDR 99.000",
     "description": "Small.", "link": "https://shop.example/15", "image": "kidcap.jpg", "images": ["kidcap.jpg"]},
    {"id": 18, "brand": "1", "category": "20", "title": "Fox Cap", "subtitle": "", "description": "",
     "link": "https://shop.example/18", "image": "fox.png", "images": []},
    {"id": 21, "brand": "1", "category": "10", "title": "Éclair Tee", "subtitle": "IDR 159.000",
     "description": "Crème.", "link": "https://shop.example/21", "image": "eclair.jpg", "images": ["eclair.jpg"]}
  ]
})");
    // All five files hold the same 27 bytes, the .png names too: enough to compare bytes, but not
    // to decode.
    for (const char* name : {"siren.jpg", "siren_back.png", "kidcap.jpg", "fox.png", "eclair.jpg"})
        dir.write(std::string("pictures/") + name, pictureContent);
    dir.write("bundles/sample_bundle", bundleContent);
    dir.write("secret.txt", "top secret, never served\n");
}

std::string generateAccessKey() {
    return "_" + randomHex(16);
}

} // namespace backend::test
