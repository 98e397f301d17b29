#pragma once
// LocaliseBGText: the texts standing in the sky, worded by the localisation service. It holds
// one world-text reference per text and fills each, in table order, once at its first frame;
// the texts are not refreshed later in the scene. An empty reference is reported and skipped.
#include "engine/core/core.hpp"

#include <array>
#include <string_view>

namespace sd { class WorldText; }

class LocaliseBGText : public sd::Behaviour<LocaliseBGText> {
public:
    sd::Ref<sd::WorldText> Background1a, Background1b, Background2a, Background2b, Background3a, Background3b,
        Background4a, Background4b, Background5, Background6, Background7, Background8, Background9,
        Background10, Background11, Background12, Background13, Background14a, Background14b, Background15a,
        Background15b, Background16a, Background16b, Background17, Background18, Background19, Background20,
        vq_email;

    struct Entry {
        sd::Ref<sd::WorldText> LocaliseBGText::*field;
        std::string_view key;
    };
    static const std::array<Entry, 28> kTable;

    void start() override;
};
