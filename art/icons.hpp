#pragma once
// Icons drawn from code that more than one part of the game shows. The coin is the one coin of
// the game: the wallet, prices, rewards, the earnings upgrade and the coins in the sky all draw
// it here, so its look is tuned in one place.
#include "engine/render/draw.hpp"

namespace art {

enum class CoinFinish {
    Still,   // icons: a fixed highlight, safe to cache
    Turning, // the world's coins: a drop shadow, a slot and a shine sweeping round the rim
};

// A coin of `radius` about `centre`. A turning coin reads the frame clock, so it moves on scaled
// time like the world; `phase` (in turns) staggers the shine of neighbouring coins.
void drawCoin(sd::Draw& draw, sd::Vec2 centre, float radius, CoinFinish finish = CoinFinish::Still,
              float phase = 0);

} // namespace art
