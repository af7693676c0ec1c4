// The player object of one sound-effect record: the decoded sound of the record's file as a mixer voice.
// Playing, looping, volume and fades are driven by the runtime's sound control through Audio().
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace plat {
class SoundVoice;
class Mixer;
class Wave;
}  // namespace plat

class KT_SE {
public:
    // Empty: volume 0, no voice, not muted, not loaded. Voices play into `mixer` (the main mixer when null).
    explicit KT_SE(plat::Mixer* mixer = nullptr);
    ~KT_SE();
    KT_SE(const KT_SE&) = delete;
    KT_SE& operator=(const KT_SE&) = delete;

    // Release, then decodes `size` bytes (WAVE, MP3, AAC or Ogg Vorbis, found from the data; not kept) into
    // a new voice. Bytes that cannot be decoded give a voice that plays silence and a log line naming `name`
    // (the file's name, when known); the player still counts as loaded. Always true.
    bool LoadFromMemory(const void* bytes, size_t size, std::string_view name = {});
    // The sound `size` bytes decode to, as LoadFromMemory decodes them; never null (empty when they do not
    // decode). Immutable, so any number of players may share it.
    static std::shared_ptr<const plat::Wave> Decode(const void* bytes, size_t size,
                                                    std::string_view name = {});
    // Release, then a new voice playing `wave` (shared, not copied; null plays silence).
    void LoadDecoded(std::shared_ptr<const plat::Wave> wave);
    // Deletes the voice when loaded; safe to call again.
    void Release();

    bool IsLoaded() const { return loaded; }
    // The voice, or null before loading.
    plat::SoundVoice* Audio() const { return pAudio.get(); }

    // Effect volume percent last computed by the sound control.
    int32_t volume = 0;
    // Set: the sound control gives the voice volume 0.
    bool mute = false;

private:
    plat::Mixer* mixer_;
    std::unique_ptr<plat::SoundVoice> pAudio;
    bool loaded = false;
};
