// The tracking dataset's features file. The input is the payload: the harness puts the header with
// the right size and checksum in front, so that mutations reach the records instead of stopping
// at the checksum. An input starting with "RAW" is decoded as a whole file, header included; one
// starting with "V1" or "V2" is a payload of that version (targets without feature hits; without
// search tables).

#include "platform/ar_tracking/binary_io.h"
#include "platform/ar_tracking/descriptor_index.h"
#include "platform/ar_tracking/target_dataset.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace engine::tracking;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> input(data, size);
    std::vector<std::uint8_t> file;
    if (size >= 3 && std::memcmp(data, "RAW", 3) == 0) {
        file.assign(data + 3, data + size);
    } else {
        uint32_t version = kDatasetVersion;
        if (size >= 2 && data[0] == 'V' && (data[1] == '1' || data[1] == '2')) {
            version = uint32_t(data[1] - '0');
            input = input.subspan(2);
        }
        // An empty dataset's file is the header followed by a four-byte count.
        std::vector<std::uint8_t> empty = encodeFeatures({});
        ByteWriter header;
        header.bytes(std::span<const std::uint8_t>(empty.data(), 8));
        header.u32(version);
        header.u64(input.size());
        header.u32(crc32(input));
        header.bytes(input);
        file = header.data();
    }
    try {
        const TargetDataset dataset = decodeFeatures(file, "fuzz.dat");
        encodeTargetList(dataset.targets());
        for (const auto& target : dataset.targets())
            target.corners();
        // Tables that passed the reader's checks must be safe to search with.
        if (dataset.searchTables()) {
            const DescriptorIndex index(dataset.targets(), kIndexRowLimit, dataset.searchTables());
            index.match(cv::Mat(4, 32, CV_8U, cv::Scalar(0x5A)), 0.8f, 64);
        }
    } catch (const DatasetError&) {
    }
    return 0;
}
