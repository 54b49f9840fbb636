#include "core/volume/Paths.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

TEST(TrailingSlash, TrimsAllButTheRoot)
{
    struct Case { const char* path; const char* trimmed; const char* prefix; };
    for (const Case& c : {Case{"", "", ""}, Case{"/", "/", ""}, Case{"//", "/", ""},
                          Case{"/mnt/mac", "/mnt/mac", "/mnt/mac"}, Case{"/mnt/mac/", "/mnt/mac", "/mnt/mac"},
                          Case{"/mnt/mac///", "/mnt/mac", "/mnt/mac"}, Case{"a/b/", "a/b", "a/b"},
                          Case{"/a//b", "/a//b", "/a//b"}}) {
        EXPECT_EQ(withoutTrailingSlash(c.path), c.trimmed) << '"' << c.path << '"';
        EXPECT_EQ(rootPrefix(c.path), c.prefix) << '"' << c.path << '"';
    }
}

} // namespace
} // namespace sweepora
