#include "progression/skins_system.hpp"

void SkinsSystem::showSprite(int, sd::UIImage&) const {}
