/*
 * Finds the object named "Player" once, then each frame sets only the image's alpha from the
 * body's vertical speed, idling without image or body.
 */
#include "gameplay/indicators/circle_bar.hpp"

#include "engine/physics/rigidbody_2d.hpp"
#include "engine/ui/ui_image.hpp"

void CircleBar::start() {
    player = scene().find("Player");
    m_image = getComponent<sd::UIImage>();
    m_body = player ? player->getComponent<sd::Rigidbody2D>() : nullptr;
}

void CircleBar::update() {
    if (!m_image || !m_body) return;
    float alpha = m_body->velocity().y < 0 ? 1.0f : kFaintAlpha;
    m_image->setColor(m_image->color().withAlpha(alpha));
}
