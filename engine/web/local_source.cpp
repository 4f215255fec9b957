/*
 * Opens file: and jar: URLs as sources that are read in pieces. openLocalSource picks the route by
 * prefix: a file URL becomes a path and then an open file, while a jar URL is split into an
 * archive path and an entry name, and the entry is opened inside the zip. Each source fixes its
 * size when opened, caps a read by what remains of it, and treats fewer bytes as a failure.
 * Functions that take an error string fill it before they return null, false or an empty path.
 */
#include "engine/web/local_source.h"

#include "engine/web/web_request.h"

#include <curl/curl.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace engine {
namespace {

// The prefix must be given in lower case, since only the text is lowered before comparing.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A '%' not followed by two hex digits is kept as it is, like curl does for paths.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end stays as it is; "%2F" gives 2 *
        // 16 + 15 = 47, a '/'.
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
        if (low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Owns the open file and closes it on destruction. The size is the one seen at opening, so bytes
// added to the file later are not read.
class FileSource : public LocalSource {
  public:
    FileSource(std::FILE* file, std::int64_t size, std::string path)
        : file_(file), size_(size), path_(std::move(path)) {}
    ~FileSource() override { std::fclose(file_); }

    std::int64_t size() const override { return size_; }
    bool atEnd() const override { return read_ >= size_; }

    bool readSome(std::vector<std::uint8_t>& out, std::size_t maxBytes, std::string& error) override {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(size_ - read_, maxBytes));
        const std::size_t old = out.size();
        out.resize(old + want);
        const std::size_t got = std::fread(out.data() + old, 1, want, file_);
        // Cut back to what really came, so a short read leaves no zero bytes at the end of out.
        out.resize(old + got);
        read_ += static_cast<std::int64_t>(got);
        if (got < want) {
            error = "cannot read " + path_ + ": " +
                    (std::ferror(file_) ? std::strerror(errno) : "the file got shorter while reading");
            return false;
        }
        return true;
    }

  private:
    std::FILE* file_;
    std::int64_t size_;
    std::int64_t read_ = 0;
    std::string path_;
};

class ZipEntrySource : public LocalSource {
  public:
    ZipEntrySource(zip_t* archive, zip_file_t* entry, std::int64_t size, std::string where)
        : archive_(archive), entry_(entry), size_(size), where_(std::move(where)) {}
    ~ZipEntrySource() override {
        // The entry reads through its archive, so it is closed first; zip_discard then frees the
        // archive without writing to it.
        zip_fclose(entry_);
        zip_discard(archive_);
    }

    std::int64_t size() const override { return size_; }
    bool atEnd() const override { return read_ >= size_; }

    bool readSome(std::vector<std::uint8_t>& out, std::size_t maxBytes, std::string& error) override {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(size_ - read_, maxBytes));
        const std::size_t old = out.size();
        out.resize(old + want);
        const zip_int64_t got = zip_fread(entry_, out.data() + old, want);
        if (got < 0 || static_cast<std::size_t>(got) < want) {
            // A negative count means an error and is clamped to 0, which puts out back to its old
            // size.
            out.resize(old + static_cast<std::size_t>(std::max<zip_int64_t>(got, 0)));
            error = "cannot read " + where_ + ": " +
                    (got < 0 ? zip_file_strerror(entry_) : "the entry is shorter than its directory says");
            return false;
        }
        read_ += got;
        return true;
    }

  private:
    zip_t* archive_;
    zip_file_t* entry_;
    std::int64_t size_;
    std::int64_t read_ = 0;
    std::string where_;
};

std::unique_ptr<LocalSource> openFile(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // A directory or pipe has no fixed body length to read up to, and opening a pipe could block.
    if (!S_ISREG(info.st_mode)) {
        error = "cannot open " + path + ": not a regular file";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<FileSource>(file, static_cast<std::int64_t>(info.st_size), path);
}

// jar:file://<archive>!/<entry>: the packaged resources of an installed package are such entries.
std::unique_ptr<LocalSource> openJarEntry(std::string_view url, std::string& error) {
    const std::string_view inner = url.substr(4);
    const std::size_t bang = inner.find("!/");
    if (bang == std::string_view::npos) {
        error = "malformed jar URL " + std::string(url) + ": no \"!/\" between archive and entry";
        return nullptr;
    }
    if (!startsWithNoCase(inner, "file:")) {
        error = "jar URL " + std::string(url) + " must point into a local file (jar:file://...)";
        return nullptr;
    }
    const std::string archivePath = filePathOfUrl(inner.substr(0, bang), error);
    // filePathOfUrl has already set error.
    if (archivePath.empty()) return nullptr;
    const std::string entryName = percentDecode(inner.substr(bang + 2));
    // Zip archives mark a directory by a trailing '/'.
    if (entryName.empty() || entryName.back() == '/') {
        error = "jar URL " + std::string(url) + " names no file inside the archive";
        return nullptr;
    }
    const std::string where = "'" + entryName + "' in " + archivePath;

    int zipError = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &zipError);
    if (!archive) {
        // After a failed open there is no archive object to ask, so the bare code is turned into
        // text through a temporary zip_error_t.
        zip_error_t details;
        zip_error_init_with_code(&details, zipError);
        error = "cannot open archive " + archivePath + ": " + zip_error_strerror(&details);
        zip_error_fini(&details);
        return nullptr;
    }
    zip_stat_t info;
    zip_stat_init(&info);
    // The size is required, not just the entry: the source uses it to know when it is at the end.
    if (zip_stat(archive, entryName.c_str(), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        error = "cannot find " + where;
        zip_discard(archive);
        return nullptr;
    }
    zip_file_t* entry = zip_fopen(archive, entryName.c_str(), 0);
    if (!entry) {
        error = "cannot open " + where + ": " + zip_strerror(archive);
        zip_discard(archive);
        return nullptr;
    }
    // From here the source owns both handles; the failure paths above discard the archive
    // themselves.
    return std::make_unique<ZipEntrySource>(archive, entry, static_cast<std::int64_t>(info.size), where);
}

} // namespace

bool isWebAddress(std::string_view url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

// Looks at the scheme alone; whether the rest is well formed shows on opening.
bool isLocalUrl(std::string_view url) {
    return startsWithNoCase(url, "file:") || startsWithNoCase(url, "jar:");
}

// Lets curl parse the URL and decode its path. An empty result stands for failure, so callers test
// the path and not error.
std::string filePathOfUrl(std::string_view url, std::string& error) {
    std::string path;
    CURLU* parsed = curl_url();
    const std::string text(url);
    // Desktop folders are put into file URLs unescaped, so spaces must pass.
    const CURLUcode code = curl_url_set(parsed, CURLUPART_URL, text.c_str(), CURLU_ALLOW_SPACE);
    char* decoded = nullptr;
    if (code != CURLUE_OK) {
        error = "malformed file URL " + text + ": " + curl_url_strerror(code);
    } else if (curl_url_get(parsed, CURLUPART_PATH, &decoded, CURLU_URLDECODE) != CURLUE_OK || !decoded ||
               !*decoded) {
        error = "malformed file URL " + text + ": no path";
    } else {
        path = decoded;
    }
    // decoded is still null if parsing failed, which curl_free accepts.
    curl_free(decoded);
    curl_url_cleanup(parsed);
    return path;
}

std::unique_ptr<LocalSource> openLocalSource(std::string_view url, std::string& error) {
    // Whatever is not a jar URL is parsed as a file URL.
    if (startsWithNoCase(url, "jar:")) return openJarEntry(url, error);
    const std::string path = filePathOfUrl(url, error);
    if (path.empty()) return nullptr;
    return openFile(path, error);
}

} // namespace engine
