#pragma once
// Everything of the engine core a component needs.
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/math.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
