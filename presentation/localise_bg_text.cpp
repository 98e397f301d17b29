/*
 * Words the sky texts from a table that pairs each reference member with its localisation key.
 * start walks the table once and looks up each key, so a new text needs both a member and a table
 * row.
 */
#include "presentation/localise_bg_text.hpp"

#include "engine/render/world_text.hpp"
#include "services/varosh.hpp"

#include <string>

using L = LocaliseBGText;

// The array size must match the number of rows. Too many rows do not compile, but too few do: the
// rest would hold a null member pointer, which start would then dereference. The keys carry the
// "GameplayText." prefix except the last, which stands alone.
const std::array<L::Entry, 28> LocaliseBGText::kTable{{
    {&L::Background1a, "GameplayText.Background1a"},   {&L::Background1b, "GameplayText.Background1b"},
    {&L::Background2a, "GameplayText.Background2a"},   {&L::Background2b, "GameplayText.Background2b"},
    {&L::Background3a, "GameplayText.Background3a"},   {&L::Background3b, "GameplayText.Background3b"},
    {&L::Background4a, "GameplayText.Background4a"},   {&L::Background4b, "GameplayText.Background4b"},
    {&L::Background5, "GameplayText.Background5"},     {&L::Background6, "GameplayText.Background6"},
    {&L::Background7, "GameplayText.Background7"},     {&L::Background8, "GameplayText.Background8"},
    {&L::Background9, "GameplayText.Background9"},     {&L::Background10, "GameplayText.Background10"},
    {&L::Background11, "GameplayText.Background11"},   {&L::Background12, "GameplayText.Background12"},
    {&L::Background13, "GameplayText.Background13"},   {&L::Background14a, "GameplayText.Background14a"},
    {&L::Background14b, "GameplayText.Background14b"}, {&L::Background15a, "GameplayText.Background15a"},
    {&L::Background15b, "GameplayText.Background15b"}, {&L::Background16a, "GameplayText.Background16a"},
    {&L::Background16b, "GameplayText.Background16b"}, {&L::Background17, "GameplayText.Background17"},
    {&L::Background18, "GameplayText.Background18"},   {&L::Background19, "GameplayText.Background19"},
    {&L::Background20, "GameplayText.Background20"},   {&L::vq_email, "vq_email"},
}};

void LocaliseBGText::start() {
    for (const Entry& entry : kTable) {
        std::string key(entry.key);
        // The table is shared by all instances and holds pointers to members, so the reference is
        // found by applying the pointer to this object.
        sd::WorldText* text = (this->*entry.field).get();
        if (!text) {
            sd::Log::warn("LocaliseBGText: no text for " + key + "; it stays unworded");
            // One unset reference does not stop the rest of the table from being filled.
            continue;
        }
        text->setText(Varosh::Localisation.GetLocalisedString(key));
    }
}
