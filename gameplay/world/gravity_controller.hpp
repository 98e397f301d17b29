#pragma once
// GravityController: a marker component the level may carry; it has no fields and no behaviour.
#include "engine/core/core.hpp"

class GravityController : public sd::Behaviour<GravityController> {};
