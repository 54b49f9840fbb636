#include "core/keep/KeepList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sweepora {
namespace {

TEST(KeepList, NormalisesWhatIsTyped)
{
    struct Case {
        const char* typed;
        const char* entry;
    };
    const Case cases[] = {
        {"Example.COM", "example.com"},
        {"  example.com  ", "example.com"},
        {"example.com.", "example.com"},
        {".example.com", "example.com"},
        {"https://user:pw@Mail.Example.com:8443/inbox?x=1#top", "mail.example.com"},
        {"http://example.com", "example.com"},
        {"example.com:8080", "example.com"},
        {"example.com/some/path", "example.com"},
        {"localhost", "localhost"},
        {"http://localhost:48131/", "localhost"},
        {"bücher.de", "xn--bcher-kva.de"},
        {"BÜCHER.de", "xn--bcher-kva.de"},
        {"http://münchen.example/", "xn--mnchen-3ya.example"},
        {"xn--bcher-kva.de", "xn--bcher-kva.de"},
        {"127.0.0.1", "127.0.0.1"},
        {"http://127.0.0.1:48131/page", "127.0.0.1"},
        {"192.168.1.0/24", "192.168.1.0/24"},
        {"192.168.1.77/24", "192.168.1.0/24"},
        {"10.1.2.3/32", "10.1.2.3"},
        {"2001:DB8:0:0::1", "2001:db8::1"},
        {"[::1]", "::1"},
        {"http://[::1]:8080/", "::1"},
        {"2001:db8::/32", "2001:db8::/32"},
        {"2001:db8:ffff::/32", "2001:db8::/32"},
        {"::ffff:127.0.0.1", "127.0.0.1"},
        {"cookie_host.example.com", "cookie_host.example.com"},
    };
    for (const auto& c : cases) {
        const KeepEntryCheck check = normaliseKeepEntry(c.typed);
        EXPECT_TRUE(check.ok()) << c.typed << ": " << check.error;
        EXPECT_EQ(check.entry, c.entry) << c.typed;
    }
}

TEST(KeepList, RefusesWhatIsNoSiteAndSaysWhy)
{
    struct Case {
        std::string typed;
        const char* because;  // a part of the message
    };
    const Case cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"*", "\"*\" is not a site"},
        {"*.example.com", "\"*\" is not a site"},
        {"com", "single label"},
        {"COM.", "single label"},
        {"https://com/", "single label"},
        {"192.168.1.0/33", "prefix length of an IPv4 range (1 to 32)"},
        {"2001:db8::/129", "prefix length of an IPv6 range (1 to 128)"},
        {"10.0.0.0/0", "every IPv4 address"},
        {"192.168.1.0/-1", "not a prefix length"},
        {"example.com/24", "follows an IP address only"},
        {"example..com", "empty label"},
        {"exa mple.com", "not a host name"},
        {"example.com:http", "port that is not a number"},
        {"-bad.example.com", "begins or ends with \"-\""},
        {"1.2.3", "neither a host name nor an IPv4 address"},
        {"999.1.1.1", "neither a host name nor an IPv4 address"},
        {"2001:db8::zz", "not an IPv6 address"},
        {"[::1", "not an IPv6 address in brackets"},
        {"file:///etc/passwd", "names no host"},
        {"https://", "names no host"},
        {"\xff\xfe.example.com", "not an internationalised host name"},
        {std::string(64, 'a') + ".com", "longer than 63"},
    };
    for (const auto& c : cases) {
        const KeepEntryCheck check = normaliseKeepEntry(c.typed);
        EXPECT_FALSE(check.ok()) << "\"" << c.typed << "\" was taken as " << check.entry;
        EXPECT_NE(check.error.find(c.because), std::string::npos) << c.typed << ": " << check.error;
    }
}

// Hosts as the stores write them, against lists of entries.
TEST(KeepList, MatchesHostsAsStoresWriteThem)
{
    const KeepList list({"example.com", "127.0.0.1", "192.168.1.0/24", "2001:db8::/32", "::1", "xn--bcher-kva.de",
                         "localhost"});
    struct Case {
        const char* host;
        bool kept;
    };
    const Case cases[] = {
        {"example.com", true},
        {".example.com", true},
        {"mail.example.com", true},
        {".MAIL.Example.COM", true},
        {"a.b.c.example.com", true},
        {"example.com.", true},
        {"badexample.com", false},
        {"example.com.evil.net", false},
        {"example.org", false},
        {"com", false},
        {"", false},
        {".", false},
        {"127.0.0.1", true},
        {"127.0.0.2", false},
        {"192.168.1.200", true},
        {".192.168.1.5", true},
        {"192.168.2.1", false},
        {"[2001:db8:1::5]", true},
        {"2001:DB8::abcd", true},
        {"2001:db9::1", false},
        {"[::1]", true},
        {"::1", true},
        {"::2", false},
        {"::ffff:192.168.1.9", true},
        {"xn--bcher-kva.de", true},
        {".shop.bücher.de", true},
        {"localhost", true},
        {"sub.localhost", true},
        {"notlocalhost", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.keeps(c.host), c.kept) << c.host;

    const KeepsHost keeps = list.keepsHost();
    EXPECT_TRUE(keeps(".mail.example.com"));
    EXPECT_FALSE(keeps("badexample.com"));
    EXPECT_FALSE(KeepList().keeps("example.com")) << "an empty list keeps nothing";
}

TEST(KeepList, AddRemoveAndStoredEntries)
{
    KeepList list;
    EXPECT_TRUE(list.add("HTTPS://Example.com/").ok());
    EXPECT_TRUE(list.add("example.com").ok()) << "a repeat is no error";
    EXPECT_EQ(list.entries(), std::vector<std::string>{"example.com"});
    const KeepEntryCheck refused = list.add("com");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(list.entries().size(), 1u);
    EXPECT_TRUE(list.add("10.0.0.0/8").ok());
    EXPECT_TRUE(list.keeps("10.9.8.7"));
    EXPECT_FALSE(list.remove("example.org"));
    EXPECT_TRUE(list.remove("http://EXAMPLE.com:80"));
    EXPECT_FALSE(list.keeps("example.com"));
    EXPECT_EQ(list.entries(), std::vector<std::string>{"10.0.0.0/8"});

    // What a settings file holds is read through the same rules: a hand-edited entry that is
    // no site is dropped, one in another form is normalised, repeats go.
    InMemoryUserDefaults defaults;
    defaults.setStringList(KeepList::Key, {"Example.com", "*", "com", "example.com", "[::1]"});
    const KeepList loaded = KeepList::load(defaults);
    EXPECT_EQ(loaded.entries(), (std::vector<std::string>{"example.com", "::1"}));
    ASSERT_TRUE(list.save(defaults));
    EXPECT_EQ(defaults.stringListForKey(KeepList::Key), std::vector<std::string>{"10.0.0.0/8"});
    EXPECT_EQ(KeepList::load(defaults).entries(), list.entries());
}

} // namespace
} // namespace sweepora
