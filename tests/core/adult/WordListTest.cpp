/*
 * Loads word lists from property lists on disk and checks which array entries become words, which
 * files give no list at all, and how an environment variable picks the file. Inputs are mostly
 * written into a temporary volume and read back through loadWordList, where a null result means no
 * list and an empty result means a list without words. The environment cases go through
 * adultWordListPath and loadAdultWords, which read the variable when called, so a ScopedEnv has to
 * be alive around those calls.
 */
#include "core/adult/WordList.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sweepora {
namespace {

// The body goes in as it stands, neither escaped nor checked, so a case can put broken XML inside
// a correct envelope.
std::string xmlPlist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

// Sets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid once the variable changes.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, since leaving it set to an empty value
    // would be a different state for later tests.
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Held as a bare pointer and used again in the destructor, so the name must outlive the
    // object; the callers pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WordList, ReadsXmlAndBinaryArraysAndSkipsWhatIsNotText)
{
    test::TempVolume v;
    // Nine entries go in and three words come out, in file order. The integer, dictionary,
    // boolean, data and empty string are dropped, and the strings inside the dictionary and the
    // inner array are not collected.
    const auto xml = v.write("words.plist", xmlPlist("<array><string>porn</string><integer>3</integer>"
                                                     "<string>caf\xc3\xa9</string><dict><key>a</key><string>b</string></dict>"
                                                     "<string></string><true/><data>AAEC</data>"
                                                     "<array><string>nested</string></array><string>x_x</string></array>"));
    const WordList expected = {"porn", "caf\xc3\xa9", "x_x"};
    const auto fromXml = loadWordList(xml);
    ASSERT_TRUE(fromXml);
    EXPECT_EQ(*fromXml, expected);

    const std::string binary = v.home("words.bplist");
    // The shell tries the second form, without -f, only when the first one fails; the exit status
    // checked below is that of whichever ran last.
    const std::string convert = "plistutil -i '" + xml + "' -f bin -o '" + binary + "' 2>/dev/null || plistutil -i '" +
                                xml + "' -o '" + binary + "'";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    // Proves the converted file really is binary; otherwise the second load could pass by reading
    // XML again.
    ASSERT_EQ(test::readAll(binary).substr(0, 6), "bplist");
    const auto fromBinary = loadWordList(binary);
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromBinary, expected);
}

TEST(WordList, NoListFromWhatIsNotAPlistArray)
{
    test::TempVolume v;
    struct Case {
        const char* what;
        std::string content;
    };
    for (const auto& c : std::vector<Case>{
             {"not a plist", "porn\nxxx\n"},
             {"an empty file", ""},
             {"a dictionary root", xmlPlist("<dict><key>words</key><array><string>porn</string></array></dict>")},
             {"a string root", xmlPlist("<string>porn</string>")},
             {"broken XML", xmlPlist("<array><string>porn</array>")},
             {"a truncated binary plist", "bplist00\xa1\x01"},
         }) {
        EXPECT_EQ(loadWordList(v.write("list.plist", c.content)), nullptr) << c.what;
    }
    // A path with nothing at it and a path that is a folder end the same way as unreadable
    // content: null, not an exception.
    EXPECT_EQ(loadWordList(v.home("missing.plist")), nullptr);
    EXPECT_EQ(loadWordList(v.mkdir("folder.plist")), nullptr);

    const auto empty = loadWordList(v.write("empty.plist", xmlPlist("<array/>")));
    ASSERT_TRUE(empty) << "an empty array is a list, with no words";
    EXPECT_TRUE(empty->empty());
}

TEST(WordList, AHundredThousandWords)
{
    test::TempVolume v;
    std::string body = "<array>";
    // The entries alone come to about 2.3 MB of XML. Counting from 0 makes the last word w99999,
    // so size and last word together show that nothing was cut off.
    for (int i = 0; i < 100'000; ++i)
        body += "<string>w" + std::to_string(i) + "</string>";
    body += "</array>";
    const auto words = loadWordList(v.write("big.plist", xmlPlist(body)));
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 100'000u);
    EXPECT_EQ(words->back(), "w99999");
}

TEST(WordList, TheEnvironmentNamesTheFile)
{
    test::TempVolume v;
    const auto file = v.write("mine.plist", xmlPlist("<array><string>only</string></array>"));
    {
        // The inner block ends before the second ScopedEnv starts, so each one saves and restores
        // the value from before the test.
        ScopedEnv env("SWEEPORA_WORDLIST", file);
        EXPECT_EQ(adultWordListPath(), file);
        ASSERT_TRUE(loadAdultWords());
        EXPECT_EQ(*loadAdultWords(), WordList{"only"});
    }
    ScopedEnv env("SWEEPORA_WORDLIST", v.home("missing.plist"));
    EXPECT_EQ(loadAdultWords(), nullptr) << "the named file replaces the shipped one, even when missing";
}

TEST(WordList, TheShippedListIsAFewHundredPlainAsciiWords)
{
    ScopedEnv env("SWEEPORA_WORDLIST", "");
    const auto path = adultWordListPath();
    ASSERT_TRUE(path);
    const auto words = loadAdultWords();
    ASSERT_TRUE(words) << *path;
    EXPECT_GE(words->size(), 200u);
    for (const auto& w : *words) {
        EXPECT_FALSE(w.empty());
        for (const char c : w) {
            // Plain char may be signed; the cast makes a byte such as 0xc3 compare as 195 and fail
            // the upper bound. The lower bound shuts out the space too, so an entry is a single
            // word.
            const auto u = static_cast<unsigned char>(c);
            EXPECT_TRUE(u > 0x20 && u < 0x7f && c != '%' && c != '_' && !(c >= 'A' && c <= 'Z')) << w;
        }
    }
    for (const char* w : {"porn", "xxx", "sex", "nude", "escort", "hentai", "camgirl"})
        EXPECT_NE(std::find(words->begin(), words->end(), w), words->end()) << w;
}

} // namespace
} // namespace sweepora
