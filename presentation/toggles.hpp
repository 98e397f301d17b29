#pragma once
// Toggles: the settings panel, on the panel's own object (inactive until opened). At its first
// frame it sets both switches from the store through the toggles' notifying setter, so only a
// switch whose stored state differs from the scene runs its handler. The handlers apply, store
// and report a switch. The links open through the system's URL handler: the publisher's and the
// privacy page come from the "links" section of the service configuration, and the feedback mail
// is a mailto link whose subject and body are percent-encoded in full.
#include "engine/core/core.hpp"

#include <string>
#include <string_view>

namespace sd { class Toggle; }
class Player;

class Toggles : public sd::Behaviour<Toggles> {
public:
    // Keys of the service configuration's "links" section.
    static constexpr const char* kPublisherPageKey = "publisherPage";
    static constexpr const char* kPrivacyPageKey = "privacyPage";

    sd::Ref<sd::Toggle> audioToggle;
    sd::Ref<sd::Toggle> vibrationsToggle;
    sd::Ref<Player> player;

    void start() override;

    void onAudioToggle();
    void onVibrationsToggle();
    void SettingsButton();
    void CloseButton();
    void TarvexBanner();
    void PrivacyPolicy();
    void SendFeedbackEmail();
    // The corner button: flips full screen (the window follows the engine's wish between frames).
    void FullscreenButton();

    // The feedback mail's link: every "{0}" of the subject is the game's name, of the body the
    // player's id. Line feeds of the body become CRLF; nothing else can change the link's shape.
    static std::string feedbackLink(const std::string& recipient, const std::string& subject,
                                    const std::string& gameName, const std::string& body,
                                    const std::string& playerId);
    // Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX.
    static std::string percentEncode(std::string_view text);

private:
    void openConfiguredLink(const char* key);
};
