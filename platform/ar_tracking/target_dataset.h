#pragma once
// The tracking dataset: one record per printed target, stored as two files in one folder.
//   VestroPlus.dat  the features the tracker matches (our own versioned binary format, checksummed);
//   VestroPlus.xml  a readable list of the targets: name, physical size, image size, rating.

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::tracking {

inline constexpr const char* kDatasetFolder = "Trackset"; ///< under the persistent data folder
inline constexpr const char* kDatasetFeaturesFile = "VestroPlus.dat";
inline constexpr const char* kDatasetListFile = "VestroPlus.xml";
/// Written; versions 1 (no feature hits) and 2 (no search tables) are read too.
inline constexpr uint32_t kDatasetVersion = 3;

struct TargetRecord {
    std::string name;
    float widthMetres = 0; ///< physical size of the print
    float heightMetres = 0;
    int imageWidth = 0; ///< the source picture, px
    int imageHeight = 0;
    int rating = 0;           ///< feature richness 0..5
    std::string ratingReason; ///< why the rating is low; empty when it is good

    // Everything below is in the reference picture's pixels: the source scaled to a fixed size.
    cv::Size referenceSize;
    int pyramidLevels = 0;  ///< levels the reference features were taken from
    float pyramidScale = 0; ///< size ratio between two levels
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;                  ///< CV_8U, one 32-byte row per keypoint
    /// Per keypoint, how many of the builder's simulated views found it (feature_ranking.h);
    /// empty in datasets made before it was measured.
    std::vector<uint8_t> featureHits;
    std::vector<cv::Point2f> trackPoints; ///< corners followed from frame to frame
    cv::Mat trackImage;                   ///< grey reference the tracker re-aligns against
    float trackScale = 1;                 ///< reference pixels per trackImage pixel

    /// The print's corners in reference pixels: top-left, top-right, bottom-right, bottom-left.
    std::vector<cv::Point2f> corners() const;
};

/// A dataset that can't be read or written; the message names the file and the fault.
struct DatasetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SearchTables;

class TargetDataset {
  public:
    TargetDataset() = default;
    explicit TargetDataset(std::vector<TargetRecord> targets,
                           std::shared_ptr<const SearchTables> searchTables = nullptr)
        : targets_(std::move(targets)), searchTables_(std::move(searchTables)) {}

    /// Reads folder/VestroPlus.dat. Throws DatasetError for a missing file, a wrong magic or version,
    /// a checksum mismatch, a truncated file or inconsistent contents.
    static TargetDataset load(const std::filesystem::path& folder);

    /// Writes VestroPlus.dat and VestroPlus.xml into the folder (created if missing); each file is
    /// written beside the old one and renamed over it, so a failed write leaves the old dataset.
    /// The features file carries the targets' search index (built here when the dataset holds none).
    void save(const std::filesystem::path& folder) const;

    const std::vector<TargetRecord>& targets() const { return targets_; }
    /// The search index the file carried, for the tracker to take instead of building its own;
    /// null when there was none.
    const SearchTables* searchTables() const { return searchTables_.get(); }
    size_t size() const { return targets_.size(); }

    /// Index of the first target with this name, or -1.
    int find(std::string_view name) const;

  private:
    std::vector<TargetRecord> targets_;
    std::shared_ptr<const SearchTables> searchTables_;
};

/// The binary form of the features file (exposed for tests of its refusals), with the targets'
/// search tables when given.
std::vector<uint8_t> encodeFeatures(const std::vector<TargetRecord>& targets,
                                    const SearchTables* searchTables = nullptr);
/// Parses the features file; `source` names it in error messages. Throws DatasetError.
TargetDataset decodeFeatures(std::span<const uint8_t> bytes, const std::string& source);
/// The readable target list.
std::string encodeTargetList(const std::vector<TargetRecord>& targets);

} // namespace engine::tracking
