#pragma once
// Everything of the world's drawing a component needs.
#include "engine/render/animator.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/particle_emitter.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/world_text.hpp"
