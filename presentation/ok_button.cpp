/*
 * Deactivates the panel in `screen`; with no panel set, nothing happens.
 */
#include "presentation/ok_button.hpp"

void okButton::CloseScreen() {
    if (auto* s = screen.get()) s->setActive(false);
}
