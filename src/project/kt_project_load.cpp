#include "project/kt_project_load.h"

#include <chrono>
#include <thread>

#include "data/kt_node.h"
#include "data/kt_pack.h"

std::unique_ptr<KT_PROJECT> KtReadProject(std::span<const uint8_t> tree, std::string* error) {
    KT_NODE root;
    if (root.Parse(tree.data(), tree.size(), error) == 0) return nullptr;
    auto project = std::make_unique<KT_PROJECT>();
    project->bPlayer = true;
    project->ClearTestPlay();
    project->PROJECTPATH.clear();
    project->Read(root);
    root.Free();
    return project;
}

std::unique_ptr<KT_PROJECT> KtLoadProjectFromPackage(KT_PACK& pack, std::string* error) {
    KT_PACK_DATA entry;
    const int32_t id = pack.NewRequest(0, 0, &entry);
    if (id == -1) {
        if (error) *error = "the package has no entry 0";
        return nullptr;
    }
    while (!pack.IsDone(id)) {
        if (!pack.LoaderRunning())
            pack.ServeOne();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!entry || entry->Failed) {
        if (error) *error = "entry 0 could not be read";
        return nullptr;
    }
    return KtReadProject(entry->Bytes, error);
}
