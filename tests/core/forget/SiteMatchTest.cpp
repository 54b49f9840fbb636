// A site is matched in whatever a store writes of an address, as a keep-list entry is.
#include "core/forget/SiteMatch.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

SiteMatch forgetting(std::vector<std::string> sites)
{
    return SiteMatch(KeepList(sites));
}

TEST(SiteMatch, TheHostOfEachFormOfAnAddress)
{
    struct Case {
        const char* address;
        std::optional<std::string_view> host;
    };
    const Case cases[] = {
        {"https://mail.example.com/inbox?x=1", "mail.example.com"},
        {"http://user:pw@localhost:48131/page.html", "localhost"},
        {"http://[::1]:8080/", "[::1]"},
        {"blob:https://example.com/0c3e", "example.com"},
        {"view-source:http://localhost/", "localhost"},
        {"localhost", "localhost"},
        {".example.com", ".example.com"},
        {"example.com:443", "example.com"},
        {"about:blank", std::nullopt},
        {"place:sort=8&maxResults=10", std::nullopt},
        {"file:///home/me/page.html", std::nullopt},
        {"chrome://settings/", "settings"},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hostOfAddress(c.address), c.host) << c.address;
}

TEST(SiteMatch, ASiteTakesItsHostItsSubdomainsAndItsRange)
{
    const SiteMatch match = forgetting({"example.com", "localhost", "10.0.0.0/8"});
    EXPECT_TRUE(match.matches("https://example.com/"));
    EXPECT_TRUE(match.matches("https://MAIL.Example.COM/x"));
    EXPECT_TRUE(match.matches(".example.com"));
    EXPECT_TRUE(match.matches("http://localhost:48131/set.html"));
    EXPECT_TRUE(match.matches("http://10.20.30.40/"));
    // Ending in the site's text is not enough: a subdomain needs a dot before "example.com".
    EXPECT_FALSE(match.matches("https://badexample.com/"));
    EXPECT_FALSE(match.matches("https://www.google.com/search?q=localhost")) << "only its host names the site";
    EXPECT_FALSE(match.matches("http://127.0.0.1:48131/"));
    // The cast gives the null a pointer type for the call; no address is no match.
    EXPECT_FALSE(match.matches(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(match.forgetsHost("[::ffff:10.1.1.1]")) << "a mapped address is its IPv4 one";
}

TEST(SiteMatch, BytesNameASiteWhereSomeAddressInThemIsOne)
{
    const SiteMatch match = forgetting({"localhost"});
    EXPECT_TRUE(match.namedIn("1/0/_dk_http://localhost http://localhost http://127.0.0.1:48161/cached.css"));
    // The explicit length keeps the NUL in the string, where construction from a plain literal
    // would stop. The literal is split so that the digit is not read as part of the octal escape.
    EXPECT_TRUE(match.namedIn(std::string("REG:http://localhost:48161/\0" "1", 28)));
    EXPECT_FALSE(match.namedIn("1/0/_dk_http://127.0.0.1 http://127.0.0.1 http://127.0.0.1:48161/page.html"));
    EXPECT_FALSE(match.namedIn("localhost without a scheme is no address"));
    EXPECT_FALSE(match.namedIn("://localhost"));
    // The opposite question: true for a host that stays. A leading dot still names the site, so
    // ".localhost" is not kept.
    const KeepsHost others = match.keepsOthers();
    EXPECT_TRUE(others("127.0.0.1"));
    EXPECT_FALSE(others(".localhost"));
}

} // namespace
} // namespace sweepora
