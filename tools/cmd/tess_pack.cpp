// tess_pack: writes a package file the player mounts.
#include <cstdio>
#include <cstring>
#include <string>

#include "package_writer.h"

namespace {

// Prints the help text to the stream given: stdout when asked for with --help or -h, stderr when
// the arguments are too few.
void Usage(std::FILE* to) {
    std::fputs(
        "usage: tess_pack OUT.DAT ENTRY0 [FILE...]\n"
        "\n"
        "Writes the package OUT.DAT. ENTRY0 (the flat project tree) becomes entry 0; the other files\n"
        "follow in the order given. Every byte is stored inverted; names are stored as their KeyHash.\n"
        "\n"
        "Each FILE argument is either\n"
        "  PATH        stored under the base name of PATH (the text after the last '/'), or\n"
        "  NAME=PATH   stored under NAME exactly as written (use this for names with folders,\n"
        "              e.g. bgm/stage1.ogg=build/stage1.ogg).\n"
        "Names are case-sensitive and must match the names the records use. A name given twice is an\n"
        "error.\n",
        to);
}

}  // namespace

int main(int argc, char** argv) {
    // Checked before the count, so "tess_pack --help" on its own prints help and exits 0 instead
    // of failing as too few arguments.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    // Both OUT.DAT and ENTRY0 are required; usage errors exit 2, while file and write errors exit
    // 1.
    if (argc < 3) {
        Usage(stderr);
        return 2;
    }
    PackageWriter writer;
    // argv[2] is ENTRY0 and goes through the same naming as every other FILE.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string name;
        std::string path;
        const size_t eq = arg.find('=');
        // Only the first '=' splits, so a path may contain '=' but a name cannot. A leading '='
        // (eq == 0) makes the whole argument a plain path.
        if (eq != std::string::npos && eq > 0) {
            name = arg.substr(0, eq);
            path = arg.substr(eq + 1);
        } else {
            path = arg;
            const size_t slash = arg.find_last_of('/');
            // For example, "dir/sub/x.png" is stored as "x.png", and "dir/" gives an empty name,
            // which is rejected below.
            name = slash == std::string::npos ? arg : arg.substr(slash + 1);
        }
        // Also catches "name=" with no path.
        if (name.empty() || path.empty()) {
            std::fprintf(stderr, "tess_pack: bad file argument '%s'\n", arg.c_str());
            return 2;
        }
        // Any failure returns before Write is called, so no package is written from a partial file
        // list.
        if (writer.Contains(name)) {
            std::fprintf(stderr, "tess_pack: name '%s' given twice\n", name.c_str());
            return 1;
        }
        std::string error;
        if (!writer.AddFile(name, path, &error)) {
            std::fprintf(stderr, "tess_pack: %s\n", error.c_str());
            return 1;
        }
    }
    std::string error;
    if (!writer.Write(argv[1], &error)) {
        std::fprintf(stderr, "tess_pack: %s\n", error.c_str());
        return 1;
    }
    std::printf("tess_pack: wrote %s (%zu files)\n", argv[1], writer.Count());
    return 0;
}
