/*
 * Looks up the active skin model each frame and matches the entries to it by index. Objects are
 * switched only when their state differs, and an index of -1 matches no entry.
 */
#include "progression/skin_in_use_mark.hpp"

#include "gameplay/player.hpp"

namespace {

// Index of the skin model the craft shows (the active child of the models' parent), or -1.
int skinInUse(const Player* p) {
    sd::SceneObject* models = p ? p->skins.get() : nullptr;
    if (!models) return -1;
    const auto& children = models->children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->activeSelf()) return int(i);
    return -1;
}

} // namespace

void SkinInUseMark::lateUpdate() {
    int used = skinInUse(player.get());
    for (size_t i = 0; i < entries.size(); ++i) {
        sd::SceneObject* entry = entries[i].get();
        if (!entry) continue;
        // The models and the entries must keep the same order: active model 3 marks entries[3].
        bool inUse = int(i) == used;
        if (sd::SceneObject* mark = entry->findChild("InUse"); mark && mark->activeSelf() != inUse)
            mark->setActive(inUse);
        if (sd::SceneObject* select = entry->findChild("Select"); select && inUse && select->activeSelf())
            select->setActive(false);
    }
}
