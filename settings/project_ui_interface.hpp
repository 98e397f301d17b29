#pragma once
// ProjectUIInterface: gives the services the canvas of the level on screen for their popups:
// the canvas of the object tagged "Canvas", looked up at every call because each level brings
// its own and a scene load discards the old one. Null while no level holds one.
#include "settings/settings_sdk_bases.hpp"

class ProjectUIInterface : public CoreUIInterface {
public:
    static constexpr const char* kCanvasTag = "Canvas";

    sd::Canvas* GetCanvas() override;
};
