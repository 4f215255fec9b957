// The dataset files: a round trip keeps every feature, and damaged files are refused by name.

#include "platform/ar_tracking/binary_io.h"
#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/descriptor_index.h"
#include "platform/ar_tracking/feature_detector.h"
#include "platform/ar_tracking/search_tables.h"
#include "platform/ar_tracking/target_dataset.h"
#include "synthetic_scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

namespace engine::tracking {
namespace {

// Binary mode keeps every byte as stored. A file that does not open gives an empty vector, which
// the size check in the damage test would catch.
std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    // Truncation matters because the damaged copies differ in length: a 10-byte file written over
    // a full one must not keep the old tail. The stream is flushed and closed on return, before
    // the caller loads the file.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// GoogleTest makes a new fixture for each test, so a test may edit targets_ or fill folder_
// without affecting the next one. The second print differs from the first in size and proportions,
// and its name holds spaces and the characters &, < and >, which the XML list has to escape.
class DatasetFilesTest : public ::testing::Test {
  protected:
    DatasetFilesTest() {
        targets_.push_back(buildTarget(testing::makePrint(1), "Siren_Wagon_Frenzy_Unlocked", 21, "print 1"));
        targets_.push_back(buildTarget(testing::makePrint(2, {400, 560}), "Rocket & <Co>", 15.5, "print 2"));
    }
    std::vector<TargetRecord> targets_;
    vestro::testing::TempFolder folder_{"tracking"};
};

TEST_F(DatasetFilesTest, RoundTripKeepsEveryField) {
    TargetDataset(targets_).save(folder_.path());
    const TargetDataset loaded = TargetDataset::load(folder_.path());
    ASSERT_EQ(loaded.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const TargetRecord& a = targets_[i];
        const TargetRecord& b = loaded.targets()[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_FLOAT_EQ(b.widthMetres, a.widthMetres);
        EXPECT_FLOAT_EQ(b.heightMetres, a.heightMetres);
        EXPECT_EQ(b.imageWidth, a.imageWidth);
        EXPECT_EQ(b.imageHeight, a.imageHeight);
        EXPECT_EQ(b.rating, a.rating);
        EXPECT_EQ(b.ratingReason, a.ratingReason);
        EXPECT_EQ(b.referenceSize, a.referenceSize);
        EXPECT_EQ(b.pyramidLevels, a.pyramidLevels);
        // Stops the test on a count mismatch, since the loop below indexes both lists with the
        // same k.
        ASSERT_EQ(b.keypoints.size(), a.keypoints.size());
        for (size_t k = 0; k < a.keypoints.size(); ++k) {
            EXPECT_EQ(b.keypoints[k].pt, a.keypoints[k].pt);
            EXPECT_EQ(b.keypoints[k].octave, a.keypoints[k].octave);
            EXPECT_FLOAT_EQ(b.keypoints[k].angle, a.keypoints[k].angle);
        }
        // The Hamming norm counts differing bits, so 0 means that every descriptor is identical.
        // The track image below is compared by its largest pixel difference, where 0 again means
        // identical.
        EXPECT_EQ(cv::norm(b.descriptors, a.descriptors, cv::NORM_HAMMING), 0);
        EXPECT_EQ(b.featureHits, a.featureHits);
        EXPECT_EQ(b.trackPoints, a.trackPoints);
        EXPECT_EQ(cv::norm(b.trackImage, a.trackImage, cv::NORM_INF), 0);
        EXPECT_FLOAT_EQ(b.trackScale, a.trackScale);
    }
    // The lookup gives the position in saved order and compares whole names: "Rocket" is only the
    // beginning of the second name, so it is not found and gives -1.
    EXPECT_EQ(loaded.find("Rocket & <Co>"), 1);
    EXPECT_EQ(loaded.find("Rocket"), -1);
}

TEST_F(DatasetFilesTest, TargetListNamesEveryTargetWithSizeAndRating) {
    // Set by hand so that the text expected below does not depend on how the builder rates a
    // generated print.
    targets_[1].rating = 2;
    targets_[1].ratingReason = "few features (90)";
    TargetDataset(targets_).save(folder_.path());
    std::ifstream in(folder_.path() / kDatasetListFile);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function named xml.
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Sizes are listed in metres, while the fixture gives the width in centimetres: 21 becomes
    // 0.21, and the height follows from the picture's proportions, 0.21 * 480 / 640 = 0.1575.
    EXPECT_NE(
        xml.find(
            "<ImageTarget name=\"Siren_Wagon_Frenzy_Unlocked\" size=\"0.21 0.1575\" imageSize=\"640 480\""),
        std::string::npos)
        << xml;
    EXPECT_NE(xml.find("name=\"Rocket &amp; &lt;Co&gt;\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("rating=\"2\" reason=\"few features (90)\""), std::string::npos) << xml;
}

TEST_F(DatasetFilesTest, DamagedFilesAreRefusedWithTheFileAndTheFault) {
    TargetDataset(targets_).save(folder_.path());
    const auto path = folder_.path() / kDatasetFeaturesFile;
    const std::vector<uint8_t> good = readAll(path);
    // The edits below rely on this size: cutting to 10 bytes must shorten the file, and a third of
    // the way in must lie past the 24-byte header, so that the flipped bit falls in the payload.
    ASSERT_GT(good.size(), 1000u);

    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* expected;
    };
    // The expected texts also fix which check speaks first. A file one byte short fails its
    // checksum too, but must be reported as truncated, so the length stated in the header is
    // compared before the checksum. Likewise a byte added at the end is reported as unexpected
    // bytes.
    const std::vector<Damage> cases = {
        {"cut inside the header", [](auto& b) { b.resize(10); }, "truncated"},
        {"cut inside the features", [](auto& b) { b.resize(b.size() / 2); }, "truncated"},
        {"one byte short", [](auto& b) { b.pop_back(); }, "truncated"},
        {"one flipped bit", [](auto& b) { b[b.size() / 3] ^= 0x10; }, "checksum mismatch"},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }, "wrong magic"},
        {"future version", [](auto& b) { b[8] = 4; }, "version 4 is not supported"},
        {"no version", [](auto& b) { b[8] = 0; },
         "build the dataset again from its prints with vestro-dataset"},
        {"trailing bytes", [](auto& b) { b.push_back(0); }, "unexpected bytes"},
        {"empty file", [](auto& b) { b.clear(); }, "truncated"},
    };
    for (const auto& c : cases) {
        // Each case starts from the intact bytes, so the damages do not add up.
        std::vector<uint8_t> bytes = good;
        c.apply(bytes);
        writeAll(path, bytes);
        try {
            TargetDataset::load(folder_.path());
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DatasetError& e) {
            // The message must name both the full path and the fault. An exception of another type
            // is not caught here and fails the test.
            const std::string message = e.what();
            EXPECT_NE(message.find(path.string()), std::string::npos) << c.what << ": " << message;
            EXPECT_NE(message.find(c.expected), std::string::npos) << c.what << ": " << message;
        }
    }
}

// Re-seals a file whose payload was edited, so that only the contents check can refuse it.
void reseal(std::vector<uint8_t>& bytes) {
    // The checksum covers only what follows the 24-byte header and is stored in bytes 20 to 23,
    // lowest byte first. Call this after the last edit to the payload, or the reader stops at the
    // checksum and the contents check is not reached.
    const uint32_t crc = crc32(std::span<const uint8_t>(bytes.data() + 24, bytes.size() - 24));
    for (int i = 0; i < 4; ++i)
        bytes[20 + size_t(i)] = uint8_t(crc >> (8 * i));
}

// The reader refuses a file whose checksum holds but whose contents do not fit together, naming
// the fault.
void expectInconsistent(const std::vector<uint8_t>& bytes, const char* what, const char* fault) {
    try {
        // The bytes are decoded from memory; "test.dat" only serves as the name that the error
        // message has to repeat.
        decodeFeatures(bytes, "test.dat");
        ADD_FAILURE() << what << ": accepted";
    } catch (const DatasetError& error) {
        EXPECT_NE(std::string(error.what()).find("test.dat: inconsistent contents"), std::string::npos)
            << what << ": " << error.what();
        EXPECT_NE(std::string(error.what()).find(fault), std::string::npos) << what << ": " << error.what();
    }
}

// Finds fields by counting back from the end of a file with a single target, overwrites them, and
// reseals the file so that the checksum no longer hides the bad value. The offsets follow the
// order in which the encoder writes, so a field added at the end of a target or after the targets
// moves them.
TEST_F(DatasetFilesTest, ValidChecksumOverInconsistentContentsIsRefused) {
    // A writer bug must not make the reader run past the end or loop for ever.
    const std::vector<uint8_t> good = encodeFeatures({targets_[0]});
    // The last target ends in its hits; the search tables' mark (none) follows.
    const size_t hitsAt = good.size() - 4 - targets_[0].featureHits.size() - 4;
    // The track image is stored as width and height, four bytes each, followed by one byte per
    // pixel. Stepping back over the pixels and 8 more bytes from the hits' count therefore lands
    // on the width, with the height 4 bytes later.
    const size_t trackImageSize = hitsAt - size_t(targets_[0].trackImage.total()) - 8;
    const auto setU32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    struct Edit {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* fault;
    };
    // The count at byte 24 is the first field of the payload; 0xFFFFFF claims 16,777,215 targets
    // where there is data for one. In the second case the expected "0x2147483647" is not a
    // hexadecimal number but width 0, an "x", and height 2147483647, which is 0x7FFFFFFF.
    const Edit edits[] = {
        {"huge target count", [&](auto& b) { setU32(b, 24, 0xFFFFFF); }, "more bytes at offset"},
        // Zero-byte rows, two billion of them: nothing runs out, only the size check stops it.
        {"track image without width",
         [&](auto& b) { setU32(b, trackImageSize, 0), setU32(b, trackImageSize + 4, 0x7FFFFFFF); },
         "track image of 0x2147483647 px"},
        {"track image far too tall", [&](auto& b) { setU32(b, trackImageSize + 4, 0x7FFFFF); },
         "track image row count"},
        {"hits of another keypoint count", [&](auto& b) { setU32(b, hitsAt, 1); }, "1 feature hits for"},
    };
    for (const auto& e : edits) {
        // Copy first, then edit, then reseal: the order leaves exactly one fault in each file, and
        // it is one the checksum cannot see.
        std::vector<uint8_t> bytes = good;
        e.apply(bytes);
        reseal(bytes);
        expectInconsistent(bytes, e.what, e.fault);
    }
}

TEST(DatasetChecksum, MatchesTheStandardCrc32AtEveryLengthAndOffset) {
    const std::string check = "123456789";
    EXPECT_EQ(crc32({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    // The eight-byte steps against the plain bytewise definition, over lengths and starts that
    // leave every remainder.
    std::vector<uint8_t> bytes(70);
    // As 37 is odd, the 70 values all differ modulo 256, so a byte taken from the wrong place is
    // also a wrong value.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 37 + 11);
    // Works bit by bit with the reflected CRC-32 polynomial, without tables, so it shares no
    // shortcut with the function under test. For an empty input the two inversions cancel and the
    // result is 0.
    const auto bytewise = [](std::span<const uint8_t> b) {
        uint32_t c = 0xFFFFFFFFu;
        for (uint8_t v : b) {
            c ^= v;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    // Lengths grow by 5, which shares no factor with 8, so the eight lengths from 0 to 35 already
    // leave each remainder from 0 to 7. Length 0 is included for each start.
    for (size_t start = 0; start < 9; ++start)
        for (size_t length = 0; start + length <= bytes.size(); length += 5) {
            const std::span<const uint8_t> part(bytes.data() + start, length);
            EXPECT_EQ(crc32(part), bytewise(part)) << start << "+" << length;
        }
    // Inputs of several megabytes are checked in parts whose CRCs are combined.
    std::vector<uint8_t> large((size_t(17) << 20) + 12345);
    // The fixed seed gives the same bytes on every run. The upper bound is exclusive, so 256 lets
    // the values reach 255.
    cv::RNG(3).fill(large, cv::RNG::UNIFORM, 0, 256);
    EXPECT_EQ(crc32(large), bytewise(large));
    // Exactly 8 MiB, in contrast to the 17 MiB plus 12345 bytes above, so both an even and an odd
    // total length are checked.
    EXPECT_EQ(crc32(std::span<const uint8_t>(large).first(size_t(8) << 20)),
              bytewise(std::span<const uint8_t>(large).first(size_t(8) << 20)));
}

TEST_F(DatasetFilesTest, FilesOfEarlierVersionsAreReadWithoutWhatTheyLacked) {
    // Version 2 is the present one without the search tables' mark after the targets; version 1
    // also without the hits' count and bytes ending each target.
    TargetRecord target = targets_[0];
    ASSERT_EQ(target.featureHits.size(), target.keypoints.size());
    for (const uint8_t version : {1, 2}) {
        if (version == 1) target.featureHits.clear();
        std::vector<uint8_t> bytes = encodeFeatures({target});
        // The mark for the search tables takes 4 bytes. With the hits cleared, their count is
        // still written as a 4-byte zero, so version 1 has to lose 8 bytes in all.
        bytes.resize(bytes.size() - (version == 1 ? 8 : 4));
        bytes[8] = version;
        // The header holds the payload's length as eight bytes from byte 12, lowest first. It must
        // match the shortened file, or the reader refuses it as truncated before looking at the
        // version's layout.
        const uint64_t payload = bytes.size() - 24;
        for (int i = 0; i < 8; ++i)
            bytes[12 + size_t(i)] = uint8_t(payload >> (8 * i));
        reseal(bytes);
        const auto old = decodeFeatures(bytes, "old.dat");
        ASSERT_EQ(old.size(), 1u);
        EXPECT_EQ(old.targets()[0].featureHits, target.featureHits) << int(version);
        EXPECT_EQ(old.targets()[0].keypoints.size(), target.keypoints.size());
        EXPECT_EQ(cv::norm(old.targets()[0].descriptors, target.descriptors, cv::NORM_HAMMING), 0);
        // Older files have no tables, which is reported as a null pointer and not as an error.
        EXPECT_EQ(old.searchTables(), nullptr);
    }
}

// A row limit that makes the two prints a large dataset, searched in two stages.
size_t largeLimit(const std::vector<TargetRecord>& targets) {
    return size_t(targets[0].descriptors.rows + targets[1].descriptors.rows) / 4;
}

TEST_F(DatasetFilesTest, SavedSearchTablesAreLoadedAndTakenByTheIndexInsteadOfBuildingOne) {
    // A dataset searched whole stores none: its index is quick to build.
    TargetDataset(targets_).save(folder_.path());
    EXPECT_EQ(TargetDataset::load(folder_.path()).searchTables(), nullptr);
    const size_t limit = largeLimit(targets_);
    const DescriptorIndex built(targets_, limit);
    // The tables are copied into shared ownership, so the dataset does not depend on the index
    // that built them.
    TargetDataset(targets_, std::make_shared<const SearchTables>(*built.tables())).save(folder_.path());
    const TargetDataset loaded = TargetDataset::load(folder_.path());
    ASSERT_NE(loaded.searchTables(), nullptr);
    const DescriptorIndex taken(loaded.targets(), limit, loaded.searchTables());
    EXPECT_FALSE(built.fromStore());
    EXPECT_TRUE(taken.fromStore());
    const Features frame = FeatureDetector().detect(testing::toGray(testing::makePrint(2, {400, 560})));
    const auto pairs = [&](const DescriptorIndex& index) {
        std::vector<std::tuple<int, int, int>> out;
        // Target, keypoint and query are collected in the order the index returns them, so the
        // comparison below also requires the same order from both indexes.
        for (const auto& m : index.match(frame.descriptors, 0.8f, 64))
            out.emplace_back(m.target, m.keypoint, m.query);
        return out;
    };
    EXPECT_GT(pairs(built).size(), 100u);
    // More than 100 matches are required first, since two empty lists would be equal as well.
    EXPECT_EQ(pairs(taken), pairs(built));
    // Tables made for another row limit or another scheme are not taken: the index is built.
    SearchTables other = *loaded.searchTables();
    EXPECT_FALSE(DescriptorIndex(loaded.targets(), limit + 1, &other).fromStore());
    EXPECT_FALSE(DescriptorIndex(loaded.targets(), kIndexRowLimit, &other).fromStore());
    other.scheme = kSearchScheme + 1;
    EXPECT_FALSE(DescriptorIndex(loaded.targets(), limit, &other).fromStore());
}

TEST_F(DatasetFilesTest, SearchTablesThatDoNotFitTheirTargetsAreRefused) {
    // The index is a temporary that is gone at the end of this statement, so its tables are copied
    // out here.
    const SearchTables good = *DescriptorIndex(targets_, largeLimit(targets_)).tables();
    struct Edit {
        const char* what;
        std::function<void(SearchTables&)> apply;
        const char* fault;
    };
    // Each value lies just outside what is valid, or far past it: with two targets the numbers are
    // 0 and 1, so 2 names none, and an order entry equal to the row count is one past the last
    // row. The word "template" is needed because t has a deduced type inside these lambdas.
    const Edit edits[] = {
        {"a row of a print that is not there", [](auto& t) { t.rowTarget.template at<int>(3) = 2; },
         "search row 3 names no feature"},
        {"a row past its print's features", [](auto& t) { t.rowKeypoint.template at<int>(0) = 1 << 20; },
         "search row 0 names no feature"},
        {"an order entry past the rows", [](auto& t) { t.order.template at<int>(1, 5) = t.rowTarget.rows; },
         "search table 1 is out of order"},
        {"keys out of order", [](auto& t) { t.keys.template at<int>(0, 0) = -1; },
         "search table 0 is out of order"},
        {"keys too long", [](auto& t) { t.keyBits = 33; }, "search tables of 33 bits"},
    };
    for (const auto& e : edits) {
        SearchTables tables = good;
        // Copying the struct copies only the cv::Mat headers, which share their data with good.
        // Without the clones, an edit would write into good and carry over to the later cases.
        tables.rowTarget = good.rowTarget.clone(), tables.rowKeypoint = good.rowKeypoint.clone();
        tables.keys = good.keys.clone(), tables.order = good.order.clone();
        e.apply(tables);
        // No reseal is needed here: the edit is made before encoding, so the checksum is computed
        // over the faulty tables.
        expectInconsistent(encodeFeatures(targets_, &tables), e.what, e.fault);
    }
}

TEST_F(DatasetFilesTest, MissingFileOrAFolderInItsPlaceIsNamed) {
    // A folder opens for reading on Linux and reports a huge size: it must not be read.
    std::filesystem::create_directories(folder_.path() / "folder" / kDatasetFeaturesFile);
    for (const char* where : {"nowhere", "folder"})
        try {
            TargetDataset::load(folder_.path() / where);
            ADD_FAILURE() << where << ": loaded";
        } catch (const DatasetError& e) {
            // The folder name in the expected text ties each message to its own case, and the
            // literal file name has to agree with kDatasetFeaturesFile.
            EXPECT_NE(std::string(e.what()).find(std::string(where) + "/VestroPlus.dat: cannot be opened"),
                      std::string::npos)
                << e.what();
        }
}

TEST_F(DatasetFilesTest, SavingOverAnOldDatasetReplacesIt) {
    TargetDataset(targets_).save(folder_.path());
    TargetDataset({targets_[1]}).save(folder_.path());
    const auto loaded = TargetDataset::load(folder_.path());
    // The old file held two targets and was longer, so reading back exactly one shows that nothing
    // of it remains.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.targets()[0].name, "Rocket & <Co>");
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "VestroPlus.dat.part"));
}

TEST_F(DatasetFilesTest, SavingGoesThroughUniqueTemporariesAndLeavesOnlyTheDataset) {
    // Something in the way of a fixed temporary name (here a folder) does not stop a save.
    std::filesystem::create_directories(folder_.path() / "VestroPlus.dat.part");
    TargetDataset(targets_).save(folder_.path());
    EXPECT_EQ(TargetDataset::load(folder_.path()).size(), targets_.size());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_.path()))
        names.push_back(e.path().filename().string());
    // Directory iteration has no specified order, so the names are sorted before comparing. The
    // ".part" entry is the folder made above; a leftover temporary would appear as a fourth name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VestroPlus.dat", "VestroPlus.dat.part", "VestroPlus.xml"}));
}

} // namespace
} // namespace engine::tracking
