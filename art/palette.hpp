#pragma once
// The game's palette: every colour a screen, a popup or the world is drawn in, named by what it
// is for. Retune the look here; each screen takes its colours from these names. Entries that
// share a value today are kept apart where their uses are (the navy of the veils is not the
// sea's floor), so changing one does not move the other. The drawn art's own shades (a skin's
// brass, a drone's trim) stay with that art.
#include "engine/core/math.hpp"

namespace art {

// ---- interface ----
inline constexpr sd::Color kInk = sd::Color::hex(0x1B2440);       // text and dark marks
inline constexpr sd::Color kWhite = sd::Color::hex(0xFFFFFF);
inline constexpr sd::Color kPanel = sd::Color::hex(0xFFFFFF);     // popup cards
inline constexpr sd::Color kPanelTint = sd::Color::hex(0xE9F3FB); // pale cards and rows on a panel
inline constexpr sd::Color kShade = sd::Color::hex(0x0B1E3F);     // veils, text outlines, backdrops
// The veil behind every popup: nothing of the game beneath competes with the card.
inline constexpr sd::Color kDim = kShade.withAlpha(0.6f);
// The plates the HUD's readouts (timer, altitudes, gold) stand on: the world passes beneath them
// and barely shows through, so nothing that flies by writes over a number.
inline constexpr sd::Color kHudPlate = kShade.withAlpha(0.82f);
inline constexpr sd::Color kPrimary = sd::Color::hex(0xFF8A1F);     // main buttons
inline constexpr sd::Color kPrimaryEdge = sd::Color::hex(0xC9650E); // a main pill's lower edge
inline constexpr sd::Color kSecondary = sd::Color::hex(0x8A96A8);   // "later", plain collect
inline constexpr sd::Color kLockedInk = sd::Color::hex(0x6B7389);
inline constexpr sd::Color kSwitchOff = sd::Color::hex(0xC4CCD8);
inline constexpr sd::Color kAccent = sd::Color::hex(0x3557C9);      // headings, the publisher's cards
inline constexpr sd::Color kAccentDeep = sd::Color::hex(0x1B1F5E);

// ---- rewards and grades ----
inline constexpr sd::Color kReward = sd::Color::hex(0x3DDC84);     // video and claim buttons
inline constexpr sd::Color kRewardEdge = sd::Color::hex(0x25A862);
inline constexpr sd::Color kRewardPale = sd::Color::hex(0xDDF8E8); // a challenge ready to claim
inline constexpr sd::Color kGood = sd::Color::hex(0x3DDC84);
inline constexpr sd::Color kGoodDeep = sd::Color::hex(0x1F9D57);
inline constexpr sd::Color kGold = sd::Color::hex(0xFFC83D);
inline constexpr sd::Color kGoldRim = sd::Color::hex(0xE89A1C);
inline constexpr sd::Color kGoldInk = sd::Color::hex(0xB06A00);     // amounts written on pale cards
inline constexpr sd::Color kGoldOutline = sd::Color::hex(0x5A3300); // round gold text over the world
inline constexpr sd::Color kWarning = sd::Color::hex(0xFFEB04);
inline constexpr sd::Color kBad = sd::Color::hex(0xFD6A02);
inline constexpr sd::Color kCrash = sd::Color::hex(0xFF0000);
inline constexpr sd::Color kCrashRibbon = sd::Color::hex(0xE5383B);
inline constexpr sd::Color kUpgradeTime = sd::Color::hex(0x2FB7A5);
// The timing ring's grades, best first (the two between are kGood and kWarning).
inline constexpr sd::Color kGradeInsane = sd::Color::hex(0xFF5BF1);
inline constexpr sd::Color kGradeGreat = sd::Color::hex(0x3FD0FF);
inline constexpr sd::Color kGradeLate = sd::Color::hex(0xFDA202);
inline constexpr sd::Color kGradeMiss = sd::Color::hex(0xB0B8C8);
inline constexpr sd::Color kFestive = sd::Color::hex(0xFF6AD5); // fireworks' and confetti's pink

// ---- a play's signals ----
// Pure, full-strength signals, read at a glance in the middle of a flip.
inline constexpr sd::Color kArrowRight = sd::Color::hex(0x00FF00);     // the angle arrow: the nose is right
inline constexpr sd::Color kArrowDimmed = kWhite.withAlpha(0.4f);      // the angle arrow out of play
inline constexpr sd::Color kTimingBarFull = sd::Color::hex(0x00FF00);  // the timing bar as it runs out
inline constexpr sd::Color kEntryMissed = sd::Color::hex(0xFF0000);    // the entry mark after a wrong angle
inline constexpr sd::Color kFeedbackWords = sd::Color::hex(0xFFFFFF);  // a trick's words above the craft
inline constexpr sd::Color kFeedbackBadDive = sd::Color::hex(0xFF0000);
inline constexpr sd::Color kTimerAlarm = sd::Color::hex(0xFF0000);     // the timer's beat in its last seconds
inline constexpr sd::Color kCardUnlocked = sd::Color::hex(0x00FF00);   // the stamp card's caption on a new skin

// ---- progression screens ----
inline constexpr sd::Color kUpgradeCardTint{1, 1, 0.9f, 1};            // an upgrade card's warm white
inline constexpr sd::Color kSkinLocked{0.42f, 0.46f, 0.55f, 1.0f};     // a skin's picture before it is won

// ---- the end screen's stamp card ----
inline constexpr sd::Color kStampCard = sd::Color::hex(0xE9F1FA);
inline constexpr sd::Color kStampSlot = sd::Color::hex(0xC4D3E6);

// ---- sea ----
inline constexpr sd::Color kDeepWater = sd::Color::hex(0x0B1E3F);
inline constexpr sd::Color kMidWater = sd::Color::hex(0x0C3558);
inline constexpr sd::Color kShallowWater = sd::Color::hex(0x0E4C6E);
inline constexpr sd::Color kSurfaceWater = sd::Color::hex(0x1C8CB8);
inline constexpr sd::Color kWaveCrest = sd::Color::hex(0x7FD6F2);
inline constexpr sd::Color kAbyss = sd::Color::hex(0x050B1C);
inline constexpr sd::Color kFarFish = sd::Color::hex(0x06142E);

// ---- sky ----
inline constexpr sd::Color kLowSkyBottom = sd::Color::hex(0x9FE3FF);
inline constexpr sd::Color kLowSkyTop = sd::Color::hex(0x5BB8F0);
inline constexpr sd::Color kHighSkyBottom = sd::Color::hex(0x3557C9);
inline constexpr sd::Color kHighSkyTop = sd::Color::hex(0x1B1F5E);
inline constexpr sd::Color kNight = sd::Color::hex(0x06081A);
inline constexpr sd::Color kFarCloud = sd::Color::hex(0xEAF6FF);
inline constexpr sd::Color kNearCloud = sd::Color::hex(0xFFFFFF);

// ---- the title's dawn ----
inline constexpr sd::Color kDawnTop = sd::Color::hex(0x4A6FD0);
inline constexpr sd::Color kDawnMiddle = sd::Color::hex(0xB59AD8);
inline constexpr sd::Color kDawnLow = sd::Color::hex(0xF7B38C);
inline constexpr sd::Color kDawnHorizon = sd::Color::hex(0xFFE0A6);
inline constexpr sd::Color kSun = sd::Color::hex(0xFFF1C9);
inline constexpr sd::Color kDawnCloudLit = sd::Color::hex(0xFFF4EC);
inline constexpr sd::Color kDawnCloudShade = sd::Color::hex(0xE7B9C4);

// ---- the advert's own picture ----
inline constexpr sd::Color kAdSkyLow = sd::Color::hex(0xFFC9A0);
inline constexpr sd::Color kAdSun = sd::Color::hex(0xFFE08A);

// ---- particles ----
inline constexpr sd::Color kEmber = sd::Color::hex(0xFF6A3D);      // the gold trail's fading end
inline constexpr sd::Color kFlame = sd::Color::hex(0xFFD23D);      // the rocket trail
inline constexpr sd::Color kSmoke = sd::Color::hex(0x8A8FA8);
inline constexpr sd::Color kDroneSpark = sd::Color::hex(0xFFB347); // a drone hit
inline constexpr sd::Color kDroneSoot = sd::Color::hex(0x2B3350);

} // namespace art
