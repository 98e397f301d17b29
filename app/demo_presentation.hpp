#pragma once
// The drawing half of the engine's demo scene: sky and sea, a craft, coins, a drone, sky texts,
// bubbles and splashes in the world; the timer, gold counter, icon buttons, a toggle, the timing
// ring and a panel with its buttons on the canvas. A small director animates it.
namespace sd { class Scene; }

void addPresentationDemo(sd::Scene& scene);
