// The list loaders and the detail viewer working from the cache folder and the packaged copies only
// (the hub offline), with answers that break the record formats.

#include "catalogue_world.h"

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <fstream>

using catalogue_test::CatalogueWorld;
using catalogue_test::jpegBytes;

namespace {
std::string label(engine::SceneObject& tile, int child) {
    return tile.child(child)->getComponent<engine::Text>()->text;
}

struct OfflineWorld : CatalogueWorld {
    OfflineWorld() {
        loadScene();
        // Nothing listens here: a request that is sent anyway fails and shows up as offline.
        deploy("http://127.0.0.1:9/");
        md().offline = true;
    }
};
} // namespace

TEST(CatalogueOffline, NothingCachedOrPackagedLeavesTheListEmptyAndTheDropDownAsItWas) {
    OfflineWorld w;
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.md().DropDownObj->options().size(), 3u);
    EXPECT_EQ(w.pageButtonsShown(), 0);
    EXPECT_TRUE(w.md().pagination->activeSelf());
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(w.tile(i).activeSelf()) << i;
    EXPECT_FALSE(w.md().LoadingStatus->activeSelf());
    EXPECT_EQ(w.md().loadingParent->object().childCount(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(w.cache()));
}

TEST(CatalogueOffline, BrokenRecordsAreSkippedAndUnsafeNamesKeepThePlaceholder) {
    OfflineWorld w;
    engine::LogCapture log;
    w.writeCache("CategoriesIDb1.txt", "1$#$Shirts$^$lonely$^$");
    w.writeCache("productsCountb1.txt", "<html>login</html>");
    w.writeCache("AllData0catb1.txt", "5$#$Tee$#$IDR 1$#$p5.jpg$#$http://127.0.0.1:9/p5.jpg$^$"
                                      "6$#$short$#$record$^$"
                                      "../../evil$#$Evil$#$IDR 2$#$e.jpg$#$http://127.0.0.1:9/e.jpg$^$"
                                      "8$#$Escape$#$IDR 3$#$../../x.jpg$#$http://127.0.0.1:9/x.jpg$^$");
    w.writeCache("Product/5/p5.pent", jpegBytes(8, 4));
    w.writePackage("x.jpg", jpegBytes(8, 4)); // what "../../x.jpg" would reach from Product/8/ in the package
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());

    EXPECT_EQ(w.md().DropDownObj->options(),
              (std::vector<std::string>{"All Categories", "Favorites", "Shirts"}));
    EXPECT_EQ(w.md().categoriesId, (std::vector<std::string>{"1"}));
    EXPECT_TRUE(log.contains("loadAlldata2: skipped a category record has 1 fields, needs 2"));
    EXPECT_TRUE(log.contains("loadAlldata2: the product count '<html>login</html>' is not a number"));
    EXPECT_EQ(w.pageButtonsShown(), 0);
    EXPECT_TRUE(log.contains("loadAlldata2: skipped a product record has 3 fields, needs 5"));

    // Records 0, 2 and 3 of the answer fill tiles 0-2; only the first has a usable picture.
    EXPECT_EQ(label(w.tile(0), 1), "Tee");
    EXPECT_EQ(w.tile(0).child(0)->name(), "5");
    EXPECT_TRUE(w.tileHasPicture(0));
    EXPECT_EQ(label(w.tile(1), 1), "Evil");
    EXPECT_FALSE(w.tileHasPicture(1));
    EXPECT_TRUE(log.contains("refused product id '../../evil'"));
    EXPECT_EQ(label(w.tile(2), 1), "Escape");
    EXPECT_FALSE(w.tileHasPicture(2));
    EXPECT_TRUE(log.contains("refused picture name '../../x.jpg' of product 8"));
    EXPECT_FALSE(w.tile(3).activeSelf());
    EXPECT_FALSE(std::filesystem::exists(w.cache().parent_path() / "evil"));
}

TEST(CatalogueOffline, DetailFromTheCacheWithPicturesFromCacheAndPackage) {
    OfflineWorld w;
    w.writeCache("AllProductIdb1.txt", "4$#$9$#$11$#$");
    w.writeCache("Product/9/9datab.txt", "unused"); // another session's file is not read
    w.writeCache("Product/9/9data.txt",
                 "9$#$Night tee$#$Soft cotton$#$https://shop.example/9$#$1$#$2$#$a.jpg$*$b.png$*$c.jpg$*$$#$"
                 "http://127.0.0.1:9/pictures/");
    w.writeCache("Product/9/a.pent", jpegBytes(6, 6));
    w.writePackage("Product/b.pent", jpegBytes(4, 2)); // detail pictures are packaged without the id folder
    w.writeCache("loved1.txt", "ftf9t$#$");
    engine::SceneObject button("9");
    w.md().viewContent(&button);
    ASSERT_TRUE(w.settle());

    maindata& md = w.md();
    EXPECT_EQ(md.productID, "9");
    EXPECT_EQ(md.textObj[0]->text, "NIGHT TEE");
    EXPECT_EQ(md.textObj[2]->text, "Soft cotton");
    EXPECT_EQ(md.linksite, "https://shop.example/9");
    EXPECT_EQ(md.detailProductLength, 3);
    EXPECT_FLOAT_EQ(md.swipeValue, 0.5f);
    EXPECT_EQ(md.posSwipe, 0);
    EXPECT_FLOAT_EQ(md.posSC, 0.0001f);
    EXPECT_FALSE(md.loved->child(0)->activeSelf());
    EXPECT_TRUE(md.loved->child(1)->activeSelf());
    EXPECT_FALSE(md.LoadingStatus->activeSelf());

    auto* slots = w.rt().find("Canvas/Detail/detailImage");
    auto picture = [&](int k) { return slots->child(k)->getComponent<engine::Image>()->sprite; };
    ASSERT_TRUE(picture(0));
    EXPECT_EQ(picture(0)->texture->width(), 6);
    ASSERT_TRUE(picture(1));
    EXPECT_EQ(picture(1)->texture->width(), 4);
    EXPECT_EQ(picture(2), md.black);
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(slots->child(k)->activeSelf()) << k;
    // The highlighted dot moved to the first place, marking the first picture.
    EXPECT_EQ(w.rt().find("Canvas/Detail/detailNavigator")->child(0)->name(), "thumbDetailNav");
    // Offline reads never write: no picture was downloaded, so nothing new is cached.
    EXPECT_FALSE(std::filesystem::exists(w.cache() / "Product/9/b.pent"));
    EXPECT_EQ(md.loadingContent->object().childCount(), 0);
}

TEST(CatalogueOffline, DetailRecordsThatBreakTheFormatLeaveThePageEmpty) {
    OfflineWorld w;
    engine::LogCapture log;
    w.writeCache("AllProductIdb1.txt", "3$#$");
    w.writeCache("Product/3/3data.txt", "3$#$Only three$#$fields");
    w.md().productID = "3";
    w.md().nextObj(0);
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(log.contains("viewContent: product 3: product detail record has 3 fields, needs 8"));
    EXPECT_EQ(w.md().textObj[0]->text, "");
    EXPECT_FALSE(w.md().LoadingStatus->activeSelf());
    // Without a record the viewer stays until the next one replaces it.
    ASSERT_EQ(w.md().loadingContent->object().childCount(), 1);
    w.md().nextObj(1);
    w.rt().frames(2);
    EXPECT_EQ(w.md().loadingContent->object().childCount(), 1);
}

TEST(CatalogueOffline, DetailPictureNamesThatLeaveTheCacheAreRefused) {
    OfflineWorld w;
    engine::LogCapture log;
    w.writeCache("AllProductIdb1.txt", "3$#$");
    w.writeCache("Product/3/3data.txt",
                 "3$#$T$#$D$#$L$#$1$#$1$#$../../../secret.jpg$*$ok.jpg$*$$#$http://127.0.0.1:9/");
    w.writeCache("Product/3/ok.pent", jpegBytes(2, 2));
    w.md().productID = "3";
    w.md().nextObj(0);
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(log.contains("viewContent: refused picture name '../../../secret.jpg' of product 3"));
    auto* slots = w.rt().find("Canvas/Detail/detailImage");
    EXPECT_EQ(slots->child(0)->getComponent<engine::Image>()->sprite, w.md().black);
    EXPECT_NE(slots->child(1)->getComponent<engine::Image>()->sprite, w.md().black);
}

// Ids from the catalogue server become parts of cache file names: a category id or brand that leads
// out of the cache folder is refused (nothing outside is read or written); names with '%', '#' and
// '?' are plain file names and read back from the cache.
TEST(CatalogueOffline, ServerTextsInCacheNamesStayInTheCacheAndOddNamesReadBack) {
    OfflineWorld w;
    engine::LogCapture log;
    w.writeCache("CategoriesIDb1.txt", "/../../../../../x/pwn$#$Pwn$^$..$#$Up$^$a\\b$#$Back$^$1$#$Shirts$^$");
    w.writeCache("AllData0catb1.txt", "5$#$Tee$#$IDR 1$#$p%41#1?.jpg$#$http://127.0.0.1:9/p.jpg$^$"
                                      "6$#$Cap$#$IDR 2$#$50% off.png$#$http://127.0.0.1:9/q.jpg$^$");
    w.writeCache("Product/5/p%41#1?.pent", jpegBytes(8, 4));
    w.writeCache("Product/6/50% off.pent", jpegBytes(4, 4));
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.md().categoriesId, (std::vector<std::string>{"1"}));
    EXPECT_EQ(w.md().DropDownObj->options(),
              (std::vector<std::string>{"All Categories", "Favorites", "Shirts"}));
    EXPECT_TRUE(log.contains("refused category id '/../../../../../x/pwn'"));
    EXPECT_TRUE(log.contains("refused category id '..'"));
    EXPECT_TRUE(w.tileHasPicture(0)) << "p%41#1?.pent is read from the cache";
    EXPECT_TRUE(w.tileHasPicture(1)) << "50% off.pent is read from the cache";

    // A brand (or session) that would lead elsewhere: the step reads and writes nothing.
    log.clear();
    w.writeCache("../loot.txt", "9$#$Loot$^$"); // where the category list's name would lead
    w.md().brand = "/../../loot";
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(log.contains("catalogue: refused the cache name 'CategoriesIDb/../../loot.txt'"));
    EXPECT_EQ(w.md().categoriesId, (std::vector<std::string>{"1"})) << "the list outside was not read";
}

// Picture addresses come from the catalogue server: a local file address is never read into a tile.
TEST(CatalogueOnline, PictureAddressesThatAreNotWebAddressesAreRefused) {
    CatalogueWorld w;
    w.loadScene();
    w.deploy("http://127.0.0.1:9/");
    engine::LogCapture log;
    const auto secret = w.cache().parent_path() / "secret.jpg";
    {
        std::ofstream out(secret, std::ios::binary);
        out << jpegBytes(8, 8);
    }
    // The lists are cached, so no request fails and the hub stays online: the pictures are downloaded.
    w.writeCache("CategoriesIDb1.txt", "1$#$Shirts$^$");
    w.writeCache("productsCountb1.txt", "2");
    w.writeCache("AllProductIdb1.txt", "5$#$6$#$");
    w.writeCache("AllData0catb1.txt", "5$#$Tee$#$IDR 1$#$p5.jpg$#$file://" + secret.string() + "$^$" +
                                          "6$#$Cap$#$IDR 2$#$p6.jpg$#$FILE:" + secret.string() + "$^$");
    w.md().offline = false;
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    ASSERT_TRUE(w.tile(0).activeSelf());
    EXPECT_FALSE(w.tileHasPicture(0));
    EXPECT_FALSE(w.tileHasPicture(1));
    EXPECT_TRUE(log.contains("catalogue: refused the picture address 'file://" + secret.string() + "'"));
    EXPECT_TRUE(log.contains("catalogue: refused the picture address 'FILE:" + secret.string() + "'"));
}
