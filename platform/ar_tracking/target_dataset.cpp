/*
 * Turns target records into a checksummed binary file and a readable XML list, and the binary file
 * back into records. Loading reads the whole file into one buffer, checks header, sizes and
 * checksum, and then parses the payload; descriptors and track images stay views into that buffer,
 * while the other fields are copied out. Nothing in the payload names its fields, so the writing
 * and reading functions must go through them in the same order. Parsing faults are raised as
 * ShortDataError and leave as DatasetError with the source's name.
 */
#include "platform/ar_tracking/target_dataset.h"

#include "platform/ar_tracking/binary_io.h"
#include "platform/ar_tracking/descriptor_index.h"
#include "platform/ar_tracking/search_tables.h"

#include "engine/core/atomic_file.h"

#include <cstring>
#include <fstream>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <memory>
#include <optional>
#include <sstream>

namespace engine::tracking {
namespace {

// File layout: magic (8) | version u32 | payload size u64 | payload CRC-32 u32 | payload.
// The payload: target count u32, then per target its fields in the order writeRecord writes them;
// version 2 added the feature hits at the end of each target, version 3 after the targets a u32
// (1: search tables follow, search_tables.h; 0: none).
constexpr char kMagic[8] = {'V', 'S', 'T', 'R', 'T', 'R', 'K', '\n'};
constexpr size_t kHeaderSize = 8 + 4 + 8 + 4;
constexpr uint32_t kOldestDatasetVersion = 1; // without feature hits nor search tables
// x, y, size, angle, response and octave, 4 bytes each; the offsets in readRecord rely on this
// order, and a keypoint's class_id is not stored.
constexpr size_t kKeypointBytes = 6 * 4;
constexpr int kDescriptorBytes = 32;
// The cast comes before the shift because 4 << 30 doesn't fit a 32-bit int.
constexpr uint64_t kMaxDatasetBytes = uint64_t(4) << 30; // ten thousand prints of today's size

// This order is the format. A new field needs a higher kDatasetVersion and a matching version test
// in readRecord, or older files will be read out of step.
void writeRecord(ByteWriter& w, const TargetRecord& t) {
    w.text(t.name);
    w.f32(t.widthMetres);
    w.f32(t.heightMetres);
    w.u32(uint32_t(t.imageWidth));
    w.u32(uint32_t(t.imageHeight));
    w.u32(uint32_t(t.rating));
    w.text(t.ratingReason);
    w.u32(uint32_t(t.referenceSize.width));
    w.u32(uint32_t(t.referenceSize.height));
    w.u32(uint32_t(t.pyramidLevels));
    w.f32(t.pyramidScale);
    w.u32(uint32_t(t.keypoints.size()));
    for (const auto& kp : t.keypoints) {
        w.f32(kp.pt.x);
        w.f32(kp.pt.y);
        w.f32(kp.size);
        w.f32(kp.angle);
        w.f32(kp.response);
        w.i32(kp.octave);
    }
    // The file holds no descriptor count of its own: the reader takes the keypoint count for both,
    // so a mismatch would shift everything after it.
    CV_Assert(t.descriptors.rows == int(t.keypoints.size()));
    // Written row by row because a matrix may have gaps between its rows; the file has none.
    for (int r = 0; r < t.descriptors.rows; ++r)
        w.bytes({t.descriptors.ptr<uint8_t>(r), size_t(kDescriptorBytes)});
    w.u32(uint32_t(t.trackPoints.size()));
    for (const auto& p : t.trackPoints) {
        w.f32(p.x);
        w.f32(p.y);
    }
    w.f32(t.trackScale);
    w.u32(uint32_t(t.trackImage.cols));
    w.u32(uint32_t(t.trackImage.rows));
    for (int r = 0; r < t.trackImage.rows; ++r)
        w.bytes({t.trackImage.ptr<uint8_t>(r), size_t(t.trackImage.cols)});
    // The same rule readRecord enforces: no hits at all, or one per keypoint.
    CV_Assert(t.featureHits.empty() || t.featureHits.size() == t.keypoints.size());
    w.u32(uint32_t(t.featureHits.size()));
    w.bytes(t.featureHits);
}

// Counts are checked against the bytes left before anything is allocated for them.
uint32_t count(ByteReader& r, size_t bytesEach, const char* what) {
    const uint32_t n = r.u32();
    // Dividing avoids the overflow that n * bytesEach could run into. With 100 bytes left and 56
    // per keypoint, 1 passes and 2 is refused. A size of 0 skips the test, and with it a division
    // by zero.
    if (bytesEach > 0 && n > r.remaining() / bytesEach)
        throw ShortDataError(std::string(what) + " count " + std::to_string(n) + " exceeds the data left");
    return n;
}

// The reader must run over the bytes of `buffer` itself, since the record's matrices are made as
// views that share it.
TargetRecord readRecord(ByteReader& r, uint32_t version, const cv::Mat& buffer) {
    TargetRecord t;
    t.name = r.text();
    t.widthMetres = r.f32();
    t.heightMetres = r.f32();
    t.imageWidth = int(r.u32());
    t.imageHeight = int(r.u32());
    t.rating = int(r.u32());
    t.ratingReason = r.text();
    t.referenceSize.width = int(r.u32());
    t.referenceSize.height = int(r.u32());
    t.pyramidLevels = int(r.u32());
    t.pyramidScale = r.f32();
    // Keypoints, descriptors and the track image are stored as contiguous blocks: each is read in
    // one piece, as a thousand prints hold millions of features.
    const uint32_t n = count(r, kKeypointBytes + kDescriptorBytes, "keypoint");
    // The count was checked against 24 + 32 = 56 bytes per keypoint, so this block and the
    // descriptors after it are both present, and the unchecked loads below stay inside the block:
    // 1000 keypoints take 24000 bytes here and 32000 there.
    const uint8_t* kp = r.bytes(size_t(n) * kKeypointBytes).data();
    t.keypoints.resize(n);
    for (auto& k : t.keypoints) {
        k.pt = {loadF32(kp), loadF32(kp + 4)};
        k.size = loadF32(kp + 8);
        k.angle = loadF32(kp + 12);
        k.response = loadF32(kp + 16);
        // Written as a signed value; the cast brings negative octaves back.
        k.octave = int32_t(loadU32(kp + 20));
        kp += kKeypointBytes;
    }
    t.descriptors =
        sharedView(buffer, r.bytes(size_t(n) * kDescriptorBytes).data(), int(n), kDescriptorBytes);
    t.trackPoints.resize(count(r, 8, "track point"));
    for (auto& p : t.trackPoints) {
        p.x = r.f32();
        p.y = r.f32();
    }
    t.trackScale = r.f32();
    const uint32_t w = r.u32();
    const uint32_t h = count(r, w, "track image row");
    // With a width of 0, count() has checked nothing, so a height without a width is refused here.
    // Both 0 is valid and means no track image. The limit also keeps both sides well within int.
    if ((w == 0) != (h == 0) || w > 16384 || h > 16384)
        throw ShortDataError("track image of " + std::to_string(w) + "x" + std::to_string(h) + " px");
    t.trackImage = sharedView(buffer, r.bytes(size_t(w) * h).data(), int(h), int(w));
    // A version 1 record ends before this point and keeps featureHits empty.
    if (version >= 2) {
        const uint32_t hits = count(r, 1, "feature hit");
        if (hits != 0 && hits != n)
            throw ShortDataError(std::to_string(hits) + " feature hits for " + std::to_string(n) +
                                 " keypoints");
        const auto b = r.bytes(hits);
        t.featureHits.assign(b.begin(), b.end());
    }
    return t;
}

// Works byte by byte in a single pass: an ampersand that belongs to a replacement isn't escaped
// again, and the bytes of multi-byte UTF-8 characters pass unchanged.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// One continuous buffer of at least `size` bytes (in rows of a mebibyte: a matrix row holds at
// most 2 GiB).
cv::Mat bufferOf(size_t size) {
    constexpr size_t kRow = size_t(1) << 20;
    if (size == 0) return {};
    // Rounded up to whole rows, so 2.5 MiB takes 3 rows. The bytes past `size` are left unset,
    // which is why the true size travels beside the buffer.
    cv::Mat buffer(int((size + kRow - 1) / kRow), int(kRow), CV_8U);
#ifdef __linux__
    // In pages of 2 MiB where the system allows: a fresh page of 4 KiB costs a fault each, and
    // faults were half of a large dataset's load.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    // The start is rounded up and the end down, so the advice covers just the whole 2 MiB pages
    // inside the buffer. Data at 3 MiB with 6 MiB of content gives 4 to 8 MiB, two pages; a small
    // buffer may give none.
    const uintptr_t first = (uintptr_t(buffer.data) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (uintptr_t(buffer.data) + size) & ~(kHuge - 1);
    // The result is ignored on purpose: this is a hint, and the buffer works the same without it.
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#endif
    return buffer;
}

void replaceFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    if (auto error = engine::writeFileAtomically(path.string(), bytes); !error.empty())
        throw DatasetError(error);
}

} // namespace

// The corners lie on the outer edge, (640, 480) for a 640x480 reference and not (639, 479), in the
// same order and convention as viewOf's corners.
std::vector<cv::Point2f> TargetRecord::corners() const {
    const float w = float(referenceSize.width), h = float(referenceSize.height);
    return {{0, 0}, {w, 0}, {w, h}, {0, h}};
}

std::vector<uint8_t> encodeFeatures(const std::vector<TargetRecord>& targets,
                                    const SearchTables* searchTables) {
    // The payload is built first because the header in front of it needs its length and checksum.
    // The checksum doesn't cover the header.
    ByteWriter payload;
    payload.u32(uint32_t(targets.size()));
    for (const auto& t : targets)
        writeRecord(payload, t);
    // The marker is written even without tables, as a version 3 reader expects it after the last
    // target.
    payload.u32(searchTables ? 1 : 0);
    if (searchTables) writeSearchTables(payload, *searchTables);

    ByteWriter file;
    file.bytes({reinterpret_cast<const uint8_t*>(kMagic), sizeof kMagic});
    file.u32(kDatasetVersion);
    file.u64(payload.data().size());
    file.u32(crc32(payload.data()));
    file.bytes(payload.data());
    return file.data();
}

namespace {

// The targets and, from version 3, the search tables that follow them.
TargetDataset readPayload(ByteReader& r, uint32_t version, const cv::Mat& buffer) {
    // Records vary in length, so this number can't be checked up front. Nothing is reserved from
    // it; the list grows as records are really read.
    const uint32_t n = r.u32();
    std::vector<TargetRecord> targets;
    for (uint32_t i = 0; i < n; ++i)
        targets.push_back(readRecord(r, version, buffer));
    std::shared_ptr<const SearchTables> tables;
    const uint32_t hasTables = version >= 3 ? r.u32() : 0;
    if (hasTables > 1) throw ShortDataError("search tables marked " + std::to_string(hasTables));
    // The tables come after the targets, which readSearchTables needs as input.
    if (hasTables == 1) tables = std::make_shared<const SearchTables>(readSearchTables(r, buffer, targets));
    // Bytes left at this point mean that the contents don't follow the layout, even if each record
    // looked valid by itself.
    if (r.remaining() != 0)
        throw ShortDataError(std::to_string(r.remaining()) + " bytes left over after the last target");
    return TargetDataset(std::move(targets), std::move(tables));
}

// The file's bytes are the first `size` of `buffer`; the records share it.
TargetDataset decodeFeatures(const cv::Mat& buffer, size_t size, const std::string& source) {
    // The buffer is usually longer than the file, since it is made of whole mebibytes; a 1.5 MiB
    // file sits in 2 MiB. The span keeps the checks to the file's own bytes.
    const std::span<const uint8_t> bytes(buffer.data, size);
    // Must come first: the magic and the header are read without further length checks.
    if (bytes.size() < kHeaderSize)
        throw DatasetError(source + ": truncated (" + std::to_string(bytes.size()) +
                           " bytes, shorter than the header)");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw DatasetError(source + ": not a tracking dataset (wrong magic)");
    ByteReader header(bytes.subspan(sizeof kMagic, kHeaderSize - sizeof kMagic));
    const uint32_t version = header.u32();
    // Checked before the payload is touched, because its layout depends on the version.
    if (version < kOldestDatasetVersion || version > kDatasetVersion)
        throw DatasetError(source + ": dataset version " + std::to_string(version) +
                           " is not supported (this build reads versions " +
                           std::to_string(kOldestDatasetVersion) + " to " + std::to_string(kDatasetVersion) +
                           "; build the dataset again from its prints with vestro-dataset)");
    const uint64_t payloadSize = header.u64();
    const uint32_t expectedCrc = header.u32();
    const auto payload = bytes.subspan(kHeaderSize);
    // This test and the next let through an exact length, so the checksum runs over the same bytes
    // encodeFeatures summed.
    if (payload.size() < payloadSize)
        throw DatasetError(source + ": truncated (" + std::to_string(payload.size()) + " of " +
                           std::to_string(payloadSize) + " feature bytes present)");
    if (payload.size() > payloadSize)
        throw DatasetError(source + ": " + std::to_string(payload.size() - payloadSize) +
                           " unexpected bytes after the features");
    if (crc32(payload) != expectedCrc)
        throw DatasetError(source + ": checksum mismatch (the file is damaged)");

    // A matching checksum shows that the bytes are as written, not that the counts in them agree,
    // so parsing still has its own checks.
    try {
        ByteReader r(payload);
        return readPayload(r, version, buffer);
    } catch (const ShortDataError& e) {
        throw DatasetError(source + ": inconsistent contents: " + e.what());
    }
}

} // namespace

TargetDataset decodeFeatures(std::span<const uint8_t> bytes, const std::string& source) {
    // Copied into a buffer of its own, because the records go on sharing it after the caller's
    // bytes may be gone.
    const cv::Mat buffer = bufferOf(bytes.size());
    if (!bytes.empty()) std::memcpy(buffer.data, bytes.data(), bytes.size());
    return decodeFeatures(buffer, bytes.size(), source);
}

std::string encodeTargetList(const std::vector<TargetRecord>& targets) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml << "<TrackingDataset version=\"" << kDatasetVersion << "\" features=\"" << kDatasetFeaturesFile
        << "\">\n";
    for (const auto& t : targets) {
        // A stream prints floats with six significant digits by default, so the list is
        // approximate; the exact sizes are in the features file.
        xml << "  <ImageTarget name=\"" << xmlEscape(t.name) << "\" size=\"" << t.widthMetres << " "
            << t.heightMetres << "\" imageSize=\"" << t.imageWidth << " " << t.imageHeight << "\" features=\""
            << t.keypoints.size() << "\" rating=\"" << t.rating << "\"";
        if (!t.ratingReason.empty()) xml << " reason=\"" << xmlEscape(t.ratingReason) << "\"";
        xml << " />\n";
    }
    xml << "</TrackingDataset>\n";
    return xml.str();
}

TargetDataset TargetDataset::load(const std::filesystem::path& folder) {
    const auto path = folder / kDatasetFeaturesFile;
    std::error_code ec;
    // Tested apart from the open because on some systems a directory can be opened as a stream.
    // The error code keeps a failed lookup from throwing a filesystem exception instead of
    // DatasetError.
    if (!std::filesystem::is_regular_file(path, ec)) throw DatasetError(path.string() + ": cannot be opened");
    // Opened at the end, so that the position read next is the file's length.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw DatasetError(path.string() + ": cannot be opened");
    // One read of the whole file: a thousand prints take hundreds of megabytes.
    const std::streamoff length = in.tellg();
    if (length < 0) throw DatasetError(path.string() + ": cannot be read");
    if (uint64_t(length) > kMaxDatasetBytes)
        throw DatasetError(path.string() + ": " + std::to_string(length) +
                           " bytes, more than a dataset holds");
    // Not zeroed first: the read fills it. The records keep parts of it (sharedView).
    const cv::Mat buffer = bufferOf(size_t(length));
    in.seekg(0);
    // A file that shrank since its length was taken fails the read, and one that grew still has a
    // byte to peek at. An empty file passes here and is refused by decodeFeatures as truncated.
    if (!in.read(reinterpret_cast<char*>(buffer.data), length) || in.peek() != EOF)
        throw DatasetError(path.string() + ": cannot be read (changed while reading)");
    return decodeFeatures(buffer, size_t(length), path.string());
}

void TargetDataset::save(const std::filesystem::path& folder) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw DatasetError(folder.string() + ": cannot be created: " + ec.message());
    // Built here when the dataset holds none: the tracker then starts without sorting them.
    const std::optional<SearchTables> tables =
        searchTables_ ? std::optional<SearchTables>(*searchTables_) : DescriptorIndex(targets_).tables();
    // Encoding finishes before either file is replaced, so a failed assertion in writeRecord
    // leaves the old dataset in place.
    const auto features = encodeFeatures(targets_, tables ? &*tables : nullptr);
    replaceFile(folder / kDatasetFeaturesFile, features);
    const auto list = encodeTargetList(targets_);
    replaceFile(folder / kDatasetListFile, {reinterpret_cast<const uint8_t*>(list.data()), list.size()});
}

// A linear scan with an exact, case-sensitive comparison. The result is a position in targets().
int TargetDataset::find(std::string_view name) const {
    for (size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].name == name) return int(i);
    return -1;
}

} // namespace engine::tracking
