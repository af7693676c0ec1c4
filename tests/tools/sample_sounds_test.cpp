// The sample game's effects come in the encodings games ship (float and ADPCM WAVE, MP3, AAC besides 16-bit
// WAVE), so a person playing it hears every decoding path; each one must decode to sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/wave.h"
#include "sample_game.h"
#include "sample_game_steps.h"

namespace {

// The format tag of a WAVE file's fmt chunk (the sub-format's, for an extensible one); 0 when not WAVE.
int WaveTag(const std::vector<uint8_t>& b) {
    if (b.size() < 46 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 12, b.begin() + 16) != "fmt ")
        return 0;
    const int tag = b[20] | b[21] << 8;
    return tag == 0xFFFE ? (b[44] | b[45] << 8) : tag;
}

TEST(SampleSounds, EveryEffectDecodesAndFourEncodingsAreUsed) {
    SampleGameBuilder game;
    AddSampleSounds(game);
    std::set<std::string> kinds;
    for (const PackageWriter::File& f : game.Files().Entries()) {
        SCOPED_TRACE(f.Name);
        const plat::Wave w = plat::Wave::FromMemory(f.Bytes.data(), f.Bytes.size(), f.Name);
        ASSERT_FALSE(w.IsEmpty()) << w.Error();
        EXPECT_GT(w.Frames(), 1000u);
        const int tag = WaveTag(f.Bytes);
        if (w.SourceFormat() == plat::Wave::Format::Mp3) kinds.insert("MP3");
        if (w.SourceFormat() == plat::Wave::Format::Aac) kinds.insert("AAC");
        if (tag == 3) kinds.insert("float WAVE");
        if (tag == 2 || tag == 0x11) kinds.insert("ADPCM WAVE");
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"ADPCM WAVE", "AAC", "MP3", "float WAVE"}));
}

}  // namespace
