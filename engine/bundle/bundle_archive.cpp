/*
 * Reads and writes zip archives through libzip. Unpacking takes two passes: listEntries checks the
 * names, links, entry count and declared sizes, then unpack reopens the archive and extracts by
 * index while counting the real bytes. Nothing is written until the whole list has passed. Packing
 * collects and sorts the files, builds the zip at a temporary path and lets the caller's check see
 * it before it is accepted. Failures are reported as text in error, which listEntries and unpack
 * don't clear, so it must be empty on entry.
 */
#include "engine/bundle/bundle_archive.h"

#include "engine/core/atomic_file.h"

#include <zip.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

namespace engine::bundle {

namespace fs = std::filesystem;

namespace {
// A DOS date packs the years since 1980 above bit 9, the month above bit 5 and the day below.
// Month and day count from 1, so the first day is 33, not 0.
constexpr zip_uint16_t kFirstDosDay = (0 << 9) | (1 << 5) | 1; // year 1980 + 0, January, 1st

struct ZipCloser {
    // Discarding closes the archive without writing changes, which suits one opened read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr openArchive(const std::string& path, std::string& error) {
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = path + ": not a content bundle (" + zip_error_strerror(&e) + ")";
        zip_error_fini(&e);
    }
    return ZipPtr(z);
}

// Archives made on Unix keep the file mode in the upper 16 bits of the attributes: 0xA1FF0000
// shifts down to 0xA1FF, a link with mode 0777. For other systems those bits aren't read as a
// mode.
bool isLink(zip_t* z, zip_uint64_t i) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    mode_t mode = attr >> 16;
    return S_ISLNK(mode);
}
} // namespace

bool isSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    // Compares whole path parts, so "a/../b" is refused but "a/..b" passes. A trailing slash, as
    // in "a/", yields an empty last part and ends the loop.
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..") return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

std::vector<EntryInfo> listEntries(const std::string& archive, const BundleLimits& limits,
                                   std::string& error) {
    std::vector<EntryInfo> out;
    auto z = openArchive(archive, error);
    if (!z) return out;
    zip_int64_t n = zip_get_num_entries(z.get(), 0);
    // The negative case must be tested first, as the cast would turn it into a huge number.
    if (n < 0 || static_cast<std::uint64_t>(n) > limits.maxEntries) {
        error = archive + ": has more than " + std::to_string(limits.maxEntries) + " entries";
        return {};
    }
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME)) {
            error = archive + ": entry " + std::to_string(i) + " can't be read";
            return {};
        }
        std::string name = st.name;
        if (!isSafeEntryName(name)) {
            error = archive + ": entry '" + name + "' would leave the archive's folder";
            return {};
        }
        if (isLink(z.get(), static_cast<zip_uint64_t>(i))) {
            error = archive + ": entry '" + name + "' is a link";
            return {};
        }
        total += st.size;
        if (total > limits.maxUnpackedBytes) {
            error = archive + ": unpacks to more than " + std::to_string(limits.maxUnpackedBytes) + " bytes";
            return {};
        }
        // The position in out equals the entry's index in the archive; unpack relies on this, so
        // no entry may be skipped or reordered.
        out.push_back({name, st.size});
    }
    return out;
}

// On failure the files written so far stay in the folder, and removing them is up to the caller.
bool unpack(const std::string& archive, const std::string& folder, const BundleLimits& limits,
            std::string& error) {
    auto entries = listEntries(archive, limits, error);
    if (!error.empty()) return false;
    auto z = openArchive(archive, error);
    if (!z) return false;
    std::uint64_t written = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        fs::path target = fs::path(folder) / e.name;
        // Entries can clash ("a" then "a/b", or a folder and a file of one name): refuse, don't throw.
        std::error_code ec;
        // Archives may leave out entries for folders, so a file's parents are made here too.
        fs::create_directories(e.name.back() == '/' ? target : target.parent_path(), ec);
        if (ec) {
            error = archive + ": entry '" + e.name + "' can't be unpacked: " + ec.message();
            return false;
        }
        if (e.name.back() == '/') continue;
        // symlink_status looks at the name itself without following a link, so whatever already
        // has that name is refused, not overwritten.
        if (fs::exists(fs::symlink_status(target, ec))) {
            error = archive + ": entry '" + e.name + "' is in the archive twice or clashes with a folder";
            return false;
        }
        zip_file_t* f = zip_fopen_index(z.get(), i, 0);
        if (!f) {
            error = archive + ": entry '" + e.name + "' can't be opened";
            return false;
        }
        std::ofstream out(target, std::ios::binary);
        char buf[64 * 1024];
        zip_int64_t got;
        // The sizes in the directory can lie: count what really comes out.
        while ((got = zip_fread(f, buf, sizeof buf)) > 0) {
            written += static_cast<std::uint64_t>(got);
            // Checked before the write and summed over all entries, so no more than the limit
            // reaches the disk.
            if (written > limits.maxUnpackedBytes) {
                zip_fclose(f);
                error =
                    archive + ": unpacks to more than " + std::to_string(limits.maxUnpackedBytes) + " bytes";
                return false;
            }
            out.write(buf, got);
        }
        zip_fclose(f);
        // A negative count is a read or checksum error; the stream state covers a file that
        // couldn't be opened or written.
        if (got < 0 || !out) {
            error = archive + ": entry '" + e.name + "' is damaged";
            return false;
        }
    }
    return true;
}

bool pack(const std::string& folder, const std::string& archive, std::string& error,
          const std::function<void(std::size_t, std::size_t)>& progress,
          const std::function<std::string(const std::string&)>& check) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = folder + ": not a folder";
        return false;
    }
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files.push_back(e.path());
    // Directory iteration has no fixed order, and the entry order is part of the packed bytes.
    std::sort(files.begin(), files.end());
    if (!fs::exists(fs::path(folder) / "manifest.json")) {
        error = folder + ": has no manifest.json";
        return false;
    }
    error = writeFileAtomically(archive, [&](const std::string& temp) -> std::string {
        int code = 0;
        // ZIP_EXCL makes this fail if something already exists at the temporary path.
        zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
        if (!z) return "can't be created";
        for (std::size_t i = 0; i < files.size(); ++i) {
            std::string name = fs::relative(files[i], folder).generic_string();
            // libzip reads the file only in zip_close, so it must stay in place until then, and
            // progress counts files added, not files compressed.
            zip_source_t* src = zip_source_file(z, files[i].c_str(), 0, -1);
            const zip_int64_t index =
                src ? zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
            // Every entry dated 1980-01-01 00:00 (the format's first day), whatever the file's
            // time: the same files always pack to the same bytes.
            if (index < 0 || zip_file_set_dostime(z, zip_uint64_t(index), 0, kFirstDosDay, 0) != 0) {
                // A successful zip_file_add hands the source to the archive; only after a failed
                // one is it still ours to free.
                if (src && index < 0) zip_source_free(src);
                std::string why = files[i].string() + " can't be added (" + zip_strerror(z) + ")";
                zip_discard(z);
                return why;
            }
            if (progress) progress(i + 1, files.size());
        }
        if (zip_close(z) != 0) {
            // A failed zip_close leaves the archive open, so it must be discarded, but only after
            // its error text has been copied.
            std::string why = std::string("can't be written (") + zip_strerror(z) + ")";
            zip_discard(z);
            return why;
        }
        // Runs after zip_close because the file is complete only then.
        return check ? check(temp) : std::string();
    });
    return error.empty();
}

} // namespace engine::bundle
