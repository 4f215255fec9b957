#pragma once
// Local bodies behind file:// and jar:file:// URLs, read piece by piece. Internal to engine/web.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LocalSource {
  public:
    virtual ~LocalSource() = default;
    /// Size of the whole body in bytes.
    virtual std::int64_t size() const = 0;
    /// Appends up to maxBytes to out; false with error set on a read failure.
    virtual bool readSome(std::vector<std::uint8_t>& out, std::size_t maxBytes, std::string& error) = 0;
    /// True once every byte was read.
    virtual bool atEnd() const = 0;
};

/// True for URLs read locally rather than through the network ("file:" and "jar:" schemes).
bool isLocalUrl(std::string_view url);

/// Opens the file or archive entry a local URL names; null with error set when it cannot.
std::unique_ptr<LocalSource> openLocalSource(std::string_view url, std::string& error);

/// The file path of a file: URL (percent-escapes decoded); empty with error set when it is malformed.
std::string filePathOfUrl(std::string_view url, std::string& error);

} // namespace engine
