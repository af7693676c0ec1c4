#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes a package file the player mounts:
//   header: u32 0 | u32 entry count | u32 entry count | u32 0
//   directory: per file {u32 KeyHash(name), u32 size, u32 size, u32 offset, u32 0}
//   data: each file's bytes, inverted (bitwise NOT), in the order added.
// The first file added is entry 0 (the project tree). Names are hashed exactly as given, so they
// must be the names the records use. Adding the same name twice is allowed (the player takes the
// first); Contains tells whether a name is there already. AddSame stores one file under a further name
// without storing its bytes again (both directory entries name the same bytes).
class PackageWriter {
public:
    struct File {
        std::string Name;
        std::vector<uint8_t> Bytes;
        int64_t SameAs = -1;  // the earlier file whose bytes this entry names, or -1
    };

    void Add(std::string_view name, std::vector<uint8_t> bytes);
    void AddText(std::string_view name, std::string_view text);
    // An entry `name` naming the bytes of the first file added as `existing`. False (nothing added) when
    // there is none.
    bool AddSame(std::string_view name, std::string_view existing);
    // Reads the file at path and adds it under name. False (nothing added) when it cannot be read.
    bool AddFile(std::string_view name, const std::string& path, std::string* error = nullptr);

    bool Contains(std::string_view name) const;
    size_t Count() const { return Files.size(); }
    const std::vector<File>& Entries() const { return Files; }

    // The whole package. Throws std::length_error when it would not fit 32-bit offsets.
    std::vector<uint8_t> Build() const;
    // Builds and writes the package to path (through "<path>.tmp" and a rename). False on failure.
    bool Write(const std::string& path, std::string* error = nullptr) const;

private:
    std::vector<File> Files;
};
