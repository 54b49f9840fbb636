#include "core/files/PosixFileManager.h"
#include "core/model/SizeAccounting.h"
#include "support/RecordLookups.h"
#include "support/TempVolume.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

TEST(SizeText, ZeroIsZeroByteAndDisabled)
{
    struct Case {
        std::int64_t bytes;
        const char* text;
        bool enabled;
    };
    for (const Case& c : {Case{0, "0 byte", false}, Case{1, "1 byte", true}, Case{512, "512 bytes", true},
                          Case{4096, "4 KB", true}, Case{1'500'000, "1.5 MB", true},
                          Case{1'230'000'000, "1.23 GB", true}}) {
        const auto t = sizeTextFor(c.bytes);
        EXPECT_EQ(t.text, c.text) << c.bytes;
        EXPECT_EQ(t.enabled, c.enabled) << c.bytes;
    }
}

TEST(ItemConstructor, TicksAndRowKinds)
{
    const auto downloads = makeItem({"/a"}, "Downloads");
    EXPECT_EQ(downloads->check, CheckState::Unticked);
    // Only the exact name starts unticked.
    EXPECT_EQ(makeItem({"/a"}, "downloads")->check, CheckState::Ticked);
    EXPECT_EQ(makeItem({"/a"}, "Downloads ")->check, CheckState::Ticked);

    const auto header = makeItem({}, "Safari Extensions");
    EXPECT_TRUE(header->header);
    ASSERT_TRUE(test::pathsOf(*header));
    EXPECT_TRUE(test::pathsOf(*header)->empty());
    EXPECT_EQ(downloads->header, false);
    EXPECT_FALSE(downloads->sizeText) << "sizes come later, from countSize";
}

class SizeAccountingTest : public ::testing::Test {
protected:
    test::TempVolume v;
    PosixFileManager fm;
    ScanEnv env{v.volume(), fm};
};

TEST_F(SizeAccountingTest, FileIsSizedByItsAllocationNotItsLength)
{
    const auto file = v.write("Library/Caches/one/byte", "x");
    const auto allocated = test::TempVolume::allocated(file);
    ASSERT_GT(allocated, 1);
    EXPECT_EQ(fileSizeOf(env, file).bytes, allocated);
    EXPECT_EQ(fileSizeOf(env, v.home("Library/Caches/one")).bytes, allocated) << "the folder's own blocks are not added";
}

TEST_F(SizeAccountingTest, MissingPathsAddNothing)
{
    ItemList items{makeItem({v.home("nothing"), v.home("neither")}, "Ghost"), makeItem({}, "Header")};
    EXPECT_EQ(countSize(env, items), 0);
    for (const auto& item : items) {
        EXPECT_EQ(item->sizeText, "0 byte");
        EXPECT_FALSE(item->enabled);
        EXPECT_EQ(item->bytes, 0);
    }
}

TEST_F(SizeAccountingTest, SharedFolderIsCountedInEachItemAndCategoryTotalIsTheSum)
{
    const auto a = v.writeSized("Library/Caches/shared/a", 10'000);
    const auto folder = v.home("Library/Caches/shared");
    const auto one = test::TempVolume::allocated(a);
    auto category = finishCategory(env, "Twice",
                                   {makeItem({folder}, "First"), makeItem({folder, a}, "Second")},
                                   ImageRef::resource("x"));
    EXPECT_EQ(category->items[0]->bytes, one);
    EXPECT_EQ(category->items[1]->bytes, 2 * one);
    EXPECT_EQ(category->bytes, 3 * one);
    EXPECT_EQ(category->size, sizeTextFor(3 * one).text);
    EXPECT_EQ(category->check, CheckState::Ticked);
    EXPECT_EQ(category->enabled, true);
    EXPECT_EQ(category->kind, CategoryKind::Files);
    EXPECT_FALSE(category->grouped());
}

TEST_F(SizeAccountingTest, EmptyCategoryIsDisabled)
{
    auto category = finishCategory(env, "Empty", {makeItem({v.home("none")}, "A")}, ImageRef::resource("x"));
    EXPECT_EQ(category->size, "0 byte");
    EXPECT_EQ(category->enabled, false);
    EXPECT_EQ(category->check, CheckState::Ticked) << "a category starts ticked whatever its size";
}

} // namespace
} // namespace sweepora
