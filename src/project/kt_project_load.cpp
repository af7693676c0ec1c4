/*
 * Builds the player's project at start-up. KtLoadProjectFromPackage fetches entry 0 of a package
 * and passes its bytes to KtReadProject, which parses them into a temporary tree and fills a new
 * KT_PROJECT. ProjectSettingsLayer copies the project's button, display and volume settings into a
 * settings layer. Each failure gives null, with a reason in error when one is passed.
 */
#include "project/kt_project_load.h"

#include "data/kt_node.h"
#include "data/kt_pack.h"

std::unique_ptr<KT_PROJECT> KtReadProject(std::span<const uint8_t> tree, std::string* error) {
    KT_NODE root;
    // Parse returns 0 when the bytes are not a tree, and it reports the cause through error.
    if (root.Parse(tree.data(), tree.size(), error) == 0) return nullptr;
    auto project = std::make_unique<KT_PROJECT>();
    // This is set before Read, so a KT_SCRIPT belonging to this project reads in player mode and
    // skips its memo texts.
    project->bPlayer = true;
    project->ClearTestPlay();
    project->PROJECTPATH.clear();
    project->Read(root);
    root.Free();
    return project;
}

KT_SETTINGS_LAYER ProjectSettingsLayer(const KT_PROJECT& project) {
    // The loop fills the layer's per-button arrays with KT_BUTTON_COUNT entries, so both counts
    // must match at compile time.
    static_assert(KT_BUTTON_COUNT == KT_DEVICE_SETTINGS::kButtons);
    KT_SETTINGS_LAYER layer;
    layer.HasButtonEnabled = true;
    for (int32_t i = 0; i < KT_BUTTON_COUNT; ++i) {
        layer.PadButton[i] = project.Buttons[i].Pad;
        layer.Key[i] = project.Buttons[i].Key;
        layer.ButtonEnabled[i] = project.Buttons[i].Enabled ? 1 : 0;
    }
    layer.VSync = project.VSYNC;
    layer.Full = project.FULLSCREEN ? 1 : 0;
    layer.Size = project.SIZESCALE;
    layer.VolumeBgm = project.VOLBGM;
    layer.VolumeSe = project.VOLSE;
    return layer;
}

std::unique_ptr<KT_PROJECT> KtLoadProjectFromPackage(KT_PACK& pack, std::string* error) {
    KT_PACK_DATA entry;
    // NewRequest gives -1 when the package has no such entry; otherwise entry receives the data
    // whose progress IsDone reports under id.
    const int32_t id = pack.NewRequest(0, 0, &entry);
    if (id == -1) {
        if (error) *error = "the package has no entry 0";
        return nullptr;
    }
    // The load fails when the wait gives up, when no data came back, or when the loader marked the
    // data Failed.
    if (!pack.WaitUntil([&] { return pack.IsDone(id); }) || !entry || entry->Failed) {
        if (error) *error = "entry 0 could not be read";
        return nullptr;
    }
    return KtReadProject(entry->Bytes, error);
}
