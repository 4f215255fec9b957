// Record formatting: what the app's splitting and counting rules read back out of each answer.

#include "server/records.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

// The app's rule: split on the exact separator, keep empty pieces; items = pieces - 1.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    // For "a$^$b$^$" and the separator "$^$" the pieces are "a", "b" and "", so 3 - 1 = 2 items.
    // Empty text gives one empty piece and therefore 0 items.
    std::vector<std::string> pieces;
    std::size_t start = 0, at;
    while ((at = text.find(separator, start)) != std::string::npos) {
        pieces.push_back(text.substr(start, at - start));
        // Continues after the whole separator, so its closing "$" cannot also open the next one.
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Fills the fields the tests do not vary with fixed values, so the expected texts can be written
// out in full; only the link follows the id.
Product product(std::int64_t id, std::string title, std::string image, std::vector<std::string> images = {}) {
    Product p;
    p.id = id;
    p.brand = "1";
    p.category = "2";
    p.title = std::move(title);
    p.subtitle = "IDR 99.000";
    p.description = "Soft.";
    p.link = "https://shop.example/" + std::to_string(id);
    p.image = std::move(image);
    p.images = std::move(images);
    return p;
}

// The separator also closes the last record. Without that closing one, pieces - 1 would count one
// category too few.
TEST(Records, CategoryListClosesEachRecord) {
    EXPECT_EQ(categoryList({{"1", "Shirts"}, {"2", "Caps"}}), "1$#$Shirts$^$2$#$Caps$^$");
    EXPECT_EQ(categoryList({}), "");
    auto records = split(categoryList({{"1", "Shirts"}, {"2", "Caps"}}), "$^$");
    ASSERT_EQ(records.size() - 1, 2u);
    EXPECT_EQ(split(records[1], "$#$"), (std::vector<std::string>{"2", "Caps"}));
}

// The picture appears twice in a record, first as the bare file name and then joined to the given
// prefix. The prefix must bring its own closing slash, since none is added.
TEST(Records, ProductListHasFiveFieldsWithTheAbsolutePictureAddress) {
    Product shirt = product(12, "Siren Tee", "shirt.jpg"), logo = product(7, "Logo Cap", "logo.png");
    std::string list = productList({&shirt, &logo}, "http://h:1/pictures/");
    EXPECT_EQ(list, "12$#$Siren Tee$#$IDR 99.000$#$shirt.jpg$#$http://h:1/pictures/shirt.jpg$^$"
                    "7$#$Logo Cap$#$IDR 99.000$#$logo.png$#$http://h:1/pictures/logo.png$^$");
    auto records = split(list, "$^$");
    ASSERT_EQ(records.size() - 1, 2u);
    EXPECT_EQ(records.back(), "");
    EXPECT_EQ(split(records[0], "$#$").size(), 5u);
    EXPECT_EQ(productList({}, "http://h:1/pictures/"), "");
}

// Ids are closed by "$#$", which separates fields in the other lists, and not by "$^$". Three ids
// give 4 pieces with the last one empty, so the last id stands at size - 2.
TEST(Records, ProductIdsAndCount) {
    Product a = product(12, "A", "a.jpg"), b = product(15, "B", "b.jpg"), c = product(18, "C", "c.jpg");
    std::string ids = productIdList({&a, &b, &c});
    EXPECT_EQ(ids, "12$#$15$#$18$#$");
    auto pieces = split(ids, "$#$");
    EXPECT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[pieces.size() - 2], "18");
    EXPECT_EQ(productIdList({}), "");
    // The count is a bare decimal number with no separator after it.
    EXPECT_EQ(productCount(23), "23");
    EXPECT_EQ(productCount(0), "0");
}

// Picture names are a list inside one field, with "$*$" closing each name. In "b.png$*$$#$" the
// name's end and the field's end stand side by side, and splitting on "$#$" first keeps them
// apart. Unlike a list entry, the record has no closing "$^$".
TEST(Records, DetailRecordHasEightFieldsAndTerminatedPictureNames) {
    Product p = product(12, "Siren Tee", "a.jpg", {"a.jpg", "b.png"});
    std::string detail = productDetail(p, "http://h:1/pictures/");
    EXPECT_EQ(
        detail,
        "12$#$Siren Tee$#$Soft.$#$https://shop.example/12$#$1$#$2$#$a.jpg$*$b.png$*$$#$http://h:1/pictures/");
    auto fields = split(detail, "$#$");
    ASSERT_EQ(fields.size(), 8u);
    auto images = split(fields[6], "$*$");
    ASSERT_EQ(images.size() - 1, 2u);
    // The prefix is sent once as the last field, and the reader joins it to each name.
    EXPECT_EQ(fields[7] + images[1], "http://h:1/pictures/b.png");

    // An empty title, description and picture list must keep their places, or the later fields
    // would shift. The main picture "x.jpg" does not stand in for the empty list.
    Product bare = product(3, "", "x.jpg");
    bare.description.clear();
    auto bareFields = split(productDetail(bare, "B/"), "$#$");
    ASSERT_EQ(bareFields.size(), 8u);
    EXPECT_EQ(bareFields[6], "");
    EXPECT_EQ(split(bareFields[6], "$*$").size() - 1, 0u);
}

} // namespace
} // namespace backend
