#pragma once
// The copy step both wave-tile chains share: a copy of the template, unrotated, placed beside
// the tile that makes it, under the same parent and shown even when the template is hidden.
#include "engine/core/core.hpp"

sd::SceneObject* copyWaveTile(const sd::Component& maker, const sd::SceneObject& prefab, sd::Vec3 at);
