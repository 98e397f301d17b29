/*
 * Runs the settings panel's switches and links. A switch handler reads the state its toggle
 * already holds, applies it to the sound volume or to the player, stores it as 1 or 0 and then
 * sends an analytics event. Links reach the system's URL opener by two paths: a page address is
 * looked up by key in the service configuration and must begin with a web scheme, while the
 * feedback mail is assembled from localised texts by the escaping helpers at the top.
 */
#include "presentation/toggles.hpp"

#include "gameplay/player.hpp"
#include "progression/saved_keys.hpp"
#include "services/core/config_read.hpp"
#include "services/services_startup.hpp"
#include "services/varosh.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/platform/platform.hpp"
#include "engine/ui/toggle.hpp"

namespace {

const char* status(bool on) { return on ? "on" : "off"; }

bool unreserved(unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.' || ch == '_' || ch == '~';
}

// The byte has to be unsigned, because its two halves index the digit table: a space (0x20) gives
// %20 and 0xC3 gives %C3, while a negative value would index outside the table.
void appendEscaped(std::string& out, unsigned char ch) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[ch >> 4];
    out += kHex[ch & 0xF];
}

void replaceAll(std::string& text, std::string_view what, const std::string& with) {
    // The search goes on after the inserted text, so a replacement that itself holds the slot is
    // not expanded again and the loop ends.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// An address may also hold "@", "+" and the "," between several addresses; anything else that
// could end it ("?", "#", "&") is escaped.
std::string encodeRecipient(std::string_view text) {
    std::string out;
    for (unsigned char ch : text) {
        if (unreserved(ch) || ch == '@' || ch == '+' || ch == ',') out += char(ch);
        else appendEscaped(out, ch);
    }
    return out;
}

// Line feeds (with or without a carriage return before them) become one CRLF, as mail wants.
std::string encodeBody(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char ch = text[i];
        // Drops a carriage return only when a line feed follows, since that line feed then writes
        // the whole pair. A carriage return on its own falls through and is escaped as %0D.
        if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (ch == '\n') out += "%0D%0A";
        else if (unreserved(ch)) out += char(ch);
        else appendEscaped(out, ch);
    }
    return out;
}

} // namespace

std::string Toggles::percentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, so a UTF-8 letter of two bytes becomes two escapes.
    for (unsigned char ch : text) {
        if (unreserved(ch)) out += char(ch);
        else appendEscaped(out, ch);
    }
    return out;
}

std::string Toggles::feedbackLink(const std::string& recipient, const std::string& subject,
                                  const std::string& gameName, const std::string& body,
                                  const std::string& playerId) {
    // The slots are filled before encoding. Encoding first would turn the braces into %7B and %7D,
    // so the slot would no longer be found, and the inserted name or id would go into the link
    // unescaped.
    std::string subjectText = subject;
    replaceAll(subjectText, "{0}", gameName);
    std::string bodyText = body;
    replaceAll(bodyText, "{0}", playerId);
    return "mailto:" + encodeRecipient(recipient) + "?subject=" + percentEncode(subjectText) + "&body=%0D%0A" +
           encodeBody(bodyText);
}

void Toggles::start() {
    // Only a stored 1 counts as on; any other value switches the toggle off.
    if (auto* audio = audioToggle.get()) audio->setIsOn(SavedKeys::AUDIO_TOGGLE.get() == 1);
    else sd::Log::warn("Toggles: no audio toggle on the settings panel");
    if (auto* vibrations = vibrationsToggle.get()) vibrations->setIsOn(SavedKeys::VIBRATIONS_TOGGLE.get() == 1);
    else sd::Log::warn("Toggles: no vibrations toggle on the settings panel");
}

void Toggles::onAudioToggle() {
    sd::Toggle* audio = audioToggle.get();
    if (!audio) return sd::Log::warn("Toggles: sound switched without an audio toggle");
    bool on = audio->isOn();
    sd::AudioListener::setVolume(on ? 1.0f : 0.0f);
    SavedKeys::AUDIO_TOGGLE.set(on ? 1 : 0);
    Varosh::Analytics.SendEvent("sound_toggled", "status", status(on));
}

void Toggles::onVibrationsToggle() {
    sd::Toggle* vibrations = vibrationsToggle.get();
    if (!vibrations) return sd::Log::warn("Toggles: vibrations switched without a vibrations toggle");
    bool on = vibrations->isOn();
    if (Player* p = player.get()) p->hapticsOn = on;
    else sd::Log::warn("Toggles: no Player to switch the vibrations of; stored for the next play");
    SavedKeys::VIBRATIONS_TOGGLE.set(on ? 1 : 0);
    Varosh::Analytics.SendEvent("haptics_toggled", "status", status(on));
}

void Toggles::SettingsButton() {
    object().setActive(true);
    Varosh::Analytics.SendEvent("settings_pressed");
}

void Toggles::CloseButton() { object().setActive(false); }

void Toggles::TarvexBanner() {
    openConfiguredLink(kPublisherPageKey);
    Varosh::Analytics.SendEvent("publish_pressed");
}

void Toggles::PrivacyPolicy() { openConfiguredLink(kPrivacyPageKey); }

void Toggles::SendFeedbackEmail() {
    LocalisationAccess& texts = Varosh::Localisation;
    std::string link = feedbackLink(texts.GetLocalisedString("Feedback.EmailRecipient"),
                                    texts.GetLocalisedString("Feedback.EmailSubject"),
                                    texts.GetLocalisedString("Generic.GameName"),
                                    texts.GetLocalisedString("Feedback.EmailBody"), Varosh::Server.GetPlayerID());
    sd::Log::info("EMAIL " + link);
    sd::Platform::urlOpener().open(link);
}

void Toggles::FullscreenButton() {
    sd::Engine& engine = scene().engine();
    engine.setFullscreen(!engine.fullscreen());
}

void Toggles::openConfiguredLink(const char* key) {
    // The local shared pointer keeps the runtime alive while its context is being read.
    std::shared_ptr<ServicesRuntime> services = ServicesRuntime::current();
    if (!services) return sd::Log::warn(std::string("Toggles: no service configuration to read links.") + key + " from");
    std::string url = ConfigRead("links", services->context.section("links")).text(key, "");
    // rfind with position 0 can match only at the very start, so this is a prefix test. It is
    // case-sensitive: a bare host name or a scheme in capitals is logged and not opened.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        sd::Log::warn(std::string("Toggles: links.") + key + " of the service configuration is not a web address");
        return;
    }
    sd::Platform::urlOpener().open(url);
}
