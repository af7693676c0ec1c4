/*
 * Collects named files in the order they are added and turns them into one package image: a
 * 16-byte header, a 20-byte directory entry for each file, then every stored file's bytes
 * inverted. Entries made by AddSame hold no bytes and reuse an earlier entry's offset. Write
 * builds the whole image first, so a package that is too large fails before any file is touched.
 */
#include "package_writer.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

#include "data/byte_order.h"
#include "data/file_ptr.h"
#include "data/key_hash.h"

namespace {

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    StoreU32LE(out.data() + at, v);
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

void PackageWriter::Add(std::string_view name, std::vector<uint8_t> bytes) {
    Files.push_back(File{std::string(name), std::move(bytes)});
}

void PackageWriter::AddText(std::string_view name, std::string_view text) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Only entries that own bytes qualify, so an alias always points at real data and at an earlier
// index.
bool PackageWriter::AddSame(std::string_view name, std::string_view existing) {
    for (size_t i = 0; i < Files.size(); ++i) {
        if (Files[i].Name == existing && Files[i].SameAs < 0) {
            Files.push_back(File{std::string(name), {}, static_cast<int64_t>(i)});
            return true;
        }
    }
    return false;
}

bool PackageWriter::AddFile(std::string_view name, const std::string& path, std::string* error) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return Fail(error, "cannot open " + path);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Checked after each 64 KiB chunk, so reading stops once the data passes the int32
        // maximum.
        if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            return Fail(error, path + " is too large for a package");
        }
    }
    if (std::ferror(file.get())) return Fail(error, "cannot read " + path);
    Add(name, std::move(bytes));
    return true;
}

bool PackageWriter::Contains(std::string_view name) const {
    const uint32_t hash = KeyHash(name);
    for (const File& f : Files) {
        // Names are compared by KeyHash only, so a different name with an equal hash also counts
        // as present.
        if (KeyHash(f.Name) == hash) return true;
    }
    return false;
}

std::vector<uint8_t> PackageWriter::Build() const {
    const uint64_t count = Files.size();
    // For example, files of 10 and 5 bytes give 16 + 40 + 15 = 71 bytes, with offsets 56 and 66;
    // an alias adds a directory entry but no data.
    uint64_t total = 16 + 20 * count;
    for (const File& f : Files) total += f.Bytes.size();
    if (total > std::numeric_limits<uint32_t>::max()) throw std::length_error("package above 4 GB");

    // The header's first and last words and each entry's fifth word stay zero from this zero fill.
    std::vector<uint8_t> out(static_cast<size_t>(total), 0);
    PutU32(out, 4, static_cast<uint32_t>(count));
    PutU32(out, 8, static_cast<uint32_t>(count));
    size_t offset = static_cast<size_t>(16 + 20 * count);
    std::vector<uint32_t> offsets(Files.size());
    for (size_t i = 0; i < Files.size(); ++i) {
        const File& f = Files[i];
        const File& stored = f.SameAs >= 0 ? Files[static_cast<size_t>(f.SameAs)] : f;
        // SameAs is always an earlier index, so its offset has already been set.
        offsets[i] = f.SameAs >= 0 ? offsets[static_cast<size_t>(f.SameAs)] : static_cast<uint32_t>(offset);
        const size_t at = 16 + 20 * i;
        const uint32_t size = static_cast<uint32_t>(stored.Bytes.size());
        PutU32(out, at, KeyHash(f.Name));
        PutU32(out, at + 4, size);
        PutU32(out, at + 8, size);
        PutU32(out, at + 12, offsets[i]);
        // Alias entries have no bytes, so the offset only advances for files that own data.
        for (uint8_t b : f.Bytes) out[offset++] = static_cast<uint8_t>(~b);
    }
    return out;
}

bool PackageWriter::Write(const std::string& path, std::string* error) const {
    std::vector<uint8_t> bytes;
    try {
        bytes = Build();
    } catch (const std::exception& e) {
        return Fail(error, e.what());
    }
    const std::string temp = path + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return Fail(error, "cannot create " + temp);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The file is closed even after a short write, and a failed close also fails the write.
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        // On any failure the temporary file is removed and the file at path is not replaced.
        std::remove(temp.c_str());
        return Fail(error, "cannot write " + path);
    }
    return true;
}
