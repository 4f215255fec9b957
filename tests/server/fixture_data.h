#pragma once
// A small data folder whose answers the tests can spell out byte for byte.

#include "tests/support/backend_process.h"

#include <string>

namespace backend::test {

// Brand 1: products 12 (category 10), 18 (category 20), 21 (category 10); brand 2: product 15 (category 20).
// Category 30 has no product and never shows up. Catalogue order: 12, 15, 18, 21.
inline const std::string bundleContent = "Vestro test bundle: one hundred and more bytes of content so that "
                                         "a downloader would keep it, 0123456789.\n";
inline const std::string bundleMd5 = "c13668ca2387ee1b93f8255bbfa28779";
inline const std::string pictureContent =
    std::string("\xff\xd8\xff\xe0 not really a JPEG \x00\x01\xff\xd9", 27);

/// Writes catalogue.json, pictures/ (siren.jpg, siren_back.png, kidcap.jpg, fox.png, eclair.jpg),
/// bundles/sample_bundle and, beside the served folders, secret.txt (never served).
void writeFixtureData(const TempDir& dir);

/// A fresh random access key of the service's shape ("_" + 32 letters and digits).
std::string generateAccessKey();

} // namespace backend::test
