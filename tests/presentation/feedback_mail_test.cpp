// The feedback mail link: the game's name in the subject, the player's id in the body, spaces
// as %20 and line feeds as %0D%0A after a leading empty line; any "&", "?", "#" or "%" of a text
// stays inside its own field, so the link keeps exactly its recipient, subject and body.
#include "presentation/toggles.hpp"
#include "services/varosh.hpp"
#include "support/play_harness.hpp"

#include "engine/core/core.hpp"
#include "engine/platform/url_opener.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the feedback mail link in two ways: by comparing it with a whole expected string, and by
// taking it apart again with parse and decode to see which text ended up in which field. The first
// way pins the exact encoding, the second the field boundaries when a text itself contains
// delimiters. The last test goes through the running game: it taps the buttons in a PlayHarness
// and reads the link from the platform's record of opened addresses.
struct MailLink {
    std::string recipient;
    std::vector<std::pair<std::string, std::string>> fields; // name, decoded value
};

// Turns "%41" back into the byte "A" and copies other characters unchanged; "+" stays a plus,
// since a mailto link does not use it for a space. A "%" with fewer than two characters after it
// is copied as it stands.
std::string decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            // Together with the loop's own step this passes the whole three-character sequence.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits a mailto link the way a mail client does: recipient, then "&"-separated fields.
MailLink parse(const std::string& link) {
    MailLink out;
    // Cuts seven characters without comparing them, so the argument has to be a mailto link.
    std::string rest = link.substr(std::string("mailto:").size());
    size_t query = rest.find('?');
    // Splitting comes before decoding, so an encoded "%3F" stays part of the recipient. Without a
    // "?" the position is npos and substr takes the whole rest.
    out.recipient = decode(rest.substr(0, query));
    if (query == std::string::npos) return out;
    std::string fields = rest.substr(query + 1);
    // "subject=s&body=b" is 16 long: the fields end at 9 and 16, and the last step sets the
    // position to 17, which ends the loop. Because of "<=" an empty query still yields one field
    // with an empty name.
    for (size_t at = 0; at <= fields.size();) {
        size_t end = fields.find('&', at);
        if (end == std::string::npos) end = fields.size();
        std::string field = fields.substr(at, end - at);
        size_t eq = field.find('=');
        // The first "=" divides name and value, later ones stay in the value. The name is kept
        // undecoded, and a field without "=" becomes a name with an empty value.
        out.fields.emplace_back(field.substr(0, eq), eq == std::string::npos ? "" : decode(field.substr(eq + 1)));
        at = end + 1;
    }
    return out;
}

TEST(FeedbackLink, SpacesAndLineFeedsComeOutAsTheMailIntends) {
    struct Case {
        const char* what;
        std::string subject, gameName, body, playerId, expected;
    };
    // In the subject {0} stands for the game's name, in the body for the player's id. The UTF-8
    // literals are split because a hex escape takes in as many hex digits as follow: "\xBC"
    // directly before "ckmeldung" would swallow the "c".
    const Case cases[] = {
        {"several words around the name, spaces of the name included", "Feedback for {0} please",
         "Splash Down Deluxe", "x", "id",
         "mailto:team@example.com?subject=Feedback%20for%20Splash%20Down%20Deluxe%20please&body=%0D%0Ax"},
        {"a two-line body after the fixed empty line", "s", "g", "First line here\nSecond line", "id",
         "mailto:team@example.com?subject=s&body=%0D%0AFirst%20line%20here%0D%0ASecond%20line"},
        {"every {0} replaced", "{0} and {0}", "Game", "{0}\n{0}", "p-1",
         "mailto:team@example.com?subject=Game%20and%20Game&body=%0D%0Ap-1%0D%0Ap-1"},
        {"texts missing from the language pass through", "-KEY NOT FOUND-", "-KEY NOT FOUND-", "-KEY NOT FOUND-",
         "id", "mailto:team@example.com?subject=-KEY%20NOT%20FOUND-&body=%0D%0A-KEY%20NOT%20FOUND-"},
        {"letters beyond ASCII as their UTF-8 bytes", "R\xC3\xBC" "ckmeldung", "g", "Gr\xC3\xBC\xC3\x9F" "e", "id",
         "mailto:team@example.com?subject=R%C3%BCckmeldung&body=%0D%0AGr%C3%BC%C3%9Fe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Toggles::feedbackLink("team@example.com", c.subject, c.gameName, c.body, c.playerId), c.expected);
    }
}

TEST(FeedbackLink, DelimitersInAnyTextStayInsideTheirField) {
    // Holds each delimiter plus "%41": if its "%" went into the link unencoded, decoding would
    // give "A" and the comparison would fail.
    const std::string tricky = "a&cc=spy@evil.example?x#frag%41 b";
    std::string link = Toggles::feedbackLink("team@example.com", "About {0}", tricky, "Id: {0}\nBye", tricky);
    MailLink mail = parse(link);
    EXPECT_EQ(mail.recipient, "team@example.com");
    ASSERT_EQ(mail.fields.size(), 2u) << link;
    EXPECT_EQ(mail.fields[0], (std::pair<std::string, std::string>{"subject", "About " + tricky}));
    EXPECT_EQ(mail.fields[1], (std::pair<std::string, std::string>{"body", "\r\nId: " + tricky + "\r\nBye"}));
    EXPECT_EQ(link.find('#'), std::string::npos);
    EXPECT_EQ(sd::safeUrl(link), link) << "the system's handler gets the link as built";
}

TEST(FeedbackLink, ARecipientCannotOpenFieldsOfItsOwn) {
    MailLink mail = parse(Toggles::feedbackLink("me@example.com?bcc=spy@evil.example", "s", "g", "b", "id"));
    EXPECT_EQ(mail.recipient, "me@example.com?bcc=spy@evil.example");
    ASSERT_EQ(mail.fields.size(), 2u);
    EXPECT_EQ(mail.fields[0].first, "subject");
}

TEST(FeedbackMail, TheFeedbackButtonOpensTheMailOfTheCurrentLanguageWithThePlayersId) {
    PlayHarness h;
    h.step(2);
    ASSERT_TRUE(h.tap("SettingsButton"));
    h.step();
    sd::LogCapture log;
    // The level is Info just around the tap, so that the "EMAIL" line reaches the capture.
    sd::Log::setLevel(sd::LogLevel::Info);
    ASSERT_TRUE(h.tap("SendFeedbackEmail"));
    sd::Log::setLevel(sd::LogLevel::Warning);

    ASSERT_EQ(h.platform().urls.opened().size(), 1u);
    const std::string& link = h.platform().urls.opened()[0];
    std::string id = Varosh::Server.GetPlayerID();
    // An empty id would let the comparison below succeed with nothing after the label.
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(link, "mailto:feedback@splashdown.example?subject=Splashdown%20feedback&body=%0D%0ATell%20us%20what%20you%20"
                    "think%3A%0D%0A%0D%0A%0D%0APlayer%20ID%3A%20" + id);
    EXPECT_EQ(log.count("EMAIL " + link), 1);
}

} // namespace
