#pragma once
// A component that only changes how things look (a colour, a text's size), never where anything
// is or what the game decides: a run that draws nothing (the simulator's players) turns it off.
struct PresentationOnly {
    virtual ~PresentationOnly() = default;
};
