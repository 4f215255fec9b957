// The tracking dataset's features file. The input is the payload: the harness puts the header with
// the right size and checksum in front, so that mutations reach the records instead of stopping
// at the checksum. An input starting with "RAW" is decoded as a whole file, header included; one
// starting with "V1" is a payload of the first version (targets without feature hits).

#include "platform/ar_tracking/binary_io.h"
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
        const bool first = size >= 2 && std::memcmp(data, "V1", 2) == 0;
        if (first) input = input.subspan(2);
        // An empty dataset's file is the header followed by a four-byte count.
        std::vector<std::uint8_t> empty = encodeFeatures({});
        ByteWriter header;
        header.bytes(std::span<const std::uint8_t>(empty.data(), 8));
        header.u32(first ? 1 : kDatasetVersion);
        header.u64(input.size());
        header.u32(crc32(input));
        header.bytes(input);
        file = header.data();
    }
    try {
        auto targets = decodeFeatures(file, "fuzz.dat");
        encodeTargetList(targets);
        for (const auto& target : targets)
            target.corners();
    } catch (const DatasetError&) {
    }
    return 0;
}
