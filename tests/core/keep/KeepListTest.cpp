#include "core/keep/KeepList.h"

#include "core/system/SettingsFile.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    const StoredKeepList loaded = KeepList::load(defaults);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(loaded.list.entries(), (std::vector<std::string>{"example.com", "::1"}));
    ASSERT_EQ(loaded.dropped.size(), 2u) << "each entry left out is named";
    EXPECT_EQ(loaded.dropped[1].stored, "com");
    EXPECT_NE(loaded.dropped[1].reason.find("single label"), std::string::npos);
    ASSERT_TRUE(list.save(defaults));
    EXPECT_EQ(defaults.stringListForKey(KeepList::Key), std::vector<std::string>{"10.0.0.0/8"});
    EXPECT_EQ(KeepList::load(defaults).list.entries(), list.entries());
}

// A list that is stored but cannot be read is an error with its reason, never an empty list;
// one that is not stored at all is empty.
TEST(KeepList, AStoredListThatCannotBeReadIsAnError)
{
    test::TempVolume volume;
    const std::string path = volume.root() + "/Sweepora.conf";
    SettingsFile settings(path);
    const StoredKeepList missing = KeepList::load(settings);
    EXPECT_TRUE(missing.ok()) << missing.error;
    EXPECT_TRUE(missing.list.empty());

    std::filesystem::create_directories(path);
    const StoredKeepList folder = KeepList::load(settings);
    EXPECT_FALSE(folder.ok());
    EXPECT_NE(folder.error.find("the keep list cannot be read: \"" + path + "\" is a folder"), std::string::npos)
        << folder.error;
    KeepList list;
    ASSERT_TRUE(list.add("example.com").ok());
    EXPECT_FALSE(list.save(settings)) << "a list that cannot be read back is not stored";
}

// Names under which anyone can register sites are no sites: keeping one would keep them all.
TEST(KeepList, RefusesPublicSuffixes)
{
    for (const char* suffix : {"co.uk", "CO.UK.", "https://co.uk/", "github.io", ".github.io", "blogspot.com",
                               "xn--55qx5d.cn", "公司.cn", "s3.amazonaws.com"}) {
        const KeepEntryCheck check = normaliseKeepEntry(suffix);
        EXPECT_FALSE(check.ok()) << suffix << " was taken as " << check.entry;
        EXPECT_NE(check.error.find("is a public suffix"), std::string::npos) << suffix << ": " << check.error;
    }
    for (const char* site : {"example.co.uk", "user.github.io", "localhost", "bbc.co.uk", "example.com"})
        EXPECT_TRUE(normaliseKeepEntry(site).ok()) << site << ": " << normaliseKeepEntry(site).error;
    InMemoryUserDefaults defaults;
    defaults.setStringList(KeepList::Key, {"co.uk", "example.co.uk"});
    const StoredKeepList stored = KeepList::load(defaults);
    EXPECT_EQ(stored.list.entries(), std::vector<std::string>{"example.co.uk"});
    EXPECT_FALSE(stored.list.keeps("other.co.uk"));
}

// A range written as IPv4-mapped IPv6 addresses is the IPv4 range it maps while it lies inside
// ::ffff:0:0/96, as a mapped address is its IPv4 address; a wider one is an IPv6 range that
// keeps the IPv4 addresses whose mapped forms it holds.
TEST(KeepList, MappedRangesAndEmptyBrackets)
{
    struct Case {
        const char* typed;
        const char* entry;  // nullptr: refused
        const char* because = "";
    };
    const Case cases[] = {
        {"::ffff:1.2.3.0/120", "1.2.3.0/24"},
        {"::ffff:1.2.3.99/120", "1.2.3.0/24"},
        {"::ffff:1.2.3.4/128", "1.2.3.4"},
        {"[::ffff:10.0.0.0]/104", "10.0.0.0/8"},
        {"::ffff:0:0/95", "::fffe:0:0/95"},
        {"::ffff:0:0/96", nullptr, "every IPv4 address"},
        {"::ffff:1.2.3.0/129", nullptr, "(1 to 128)"},
        {"[]", nullptr, "names no host"},
        {"http://[]:80/", nullptr, "names no host"},
    };
    for (const auto& c : cases) {
        const KeepEntryCheck check = normaliseKeepEntry(c.typed);
        if (c.entry) {
            EXPECT_TRUE(check.ok()) << c.typed << ": " << check.error;
            EXPECT_EQ(check.entry, c.entry) << c.typed;
        } else {
            EXPECT_FALSE(check.ok()) << c.typed << " was taken as " << check.entry;
            EXPECT_NE(check.error.find(c.because), std::string::npos) << c.typed << ": " << check.error;
        }
    }
    const KeepList list({"::ffff:1.2.3.0/120", "::ffff:0:0/95"});
    EXPECT_TRUE(list.keeps("1.2.3.77"));
    EXPECT_TRUE(list.keeps("::ffff:1.2.3.77"));
    EXPECT_TRUE(list.keeps("200.1.1.1")) << "its mapped form is in ::fffe:0:0/95";
    EXPECT_TRUE(list.keeps("::fffe:1:2"));
    EXPECT_FALSE(list.keeps("::fffd:1:2"));
    EXPECT_FALSE(KeepList({"::ffff:1.2.3.0/120"}).keeps("1.2.4.1"));
}

// Many entries load in one pass: repeats in other forms go, the order stays, every kind of
// entry matches after the others, and removing one leaves the rest matching.
TEST(KeepList, ALargeListLoadsAndMatchesEveryEntry)
{
    constexpr int kSites = 60'000;
    std::vector<std::string> stored;
    for (int i = 0; i < kSites; ++i) {
        stored.push_back("site" + std::to_string(i) + ".example");
        if (i % 1000 == 0)
            stored.push_back("HTTPS://Site" + std::to_string(i) + ".example/again");
    }
    for (int i = 0; i < 256; ++i)
        stored.push_back("10." + std::to_string(i) + ".0.0/16");
    stored.push_back("2001:db8::/32");
    KeepList list(stored);
    ASSERT_EQ(list.entries().size(), std::size_t{kSites + 257});
    EXPECT_EQ(list.entries()[1], "site1.example");
    EXPECT_EQ(list.entries()[kSites], "10.0.0.0/16");
    for (int i = 0; i < kSites; i += 997)
        EXPECT_TRUE(list.keeps("www.site" + std::to_string(i) + ".example")) << i;
    EXPECT_FALSE(list.keeps("site" + std::to_string(kSites) + ".example"));
    EXPECT_TRUE(list.keeps("10.255.3.4"));
    EXPECT_FALSE(list.keeps("11.0.0.1"));
    EXPECT_TRUE(list.keeps("[2001:db8:5::1]"));
    EXPECT_TRUE(list.remove("10.7.0.0/16"));
    EXPECT_FALSE(list.keeps("10.7.1.1"));
    EXPECT_TRUE(list.keeps("10.8.1.1"));
    EXPECT_TRUE(list.remove("site5.example"));
    EXPECT_FALSE(list.keeps("site5.example"));
    EXPECT_EQ(list.entries()[5], "site6.example");
}

} // namespace
} // namespace sweepora
