#pragma once
// Everything of the UI a component needs.
#include "engine/ui/afterimage.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/screen.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui_element.hpp"
#include "engine/ui/ui_events.hpp"
#include "engine/ui/ui_image.hpp"
#include "engine/ui/ui_raycast.hpp"
#include "engine/ui/ui_text.hpp"
