#include "core/extensions/AdwareSection.h"
#include "core/files/PosixFileManager.h"
#include "core/threads/RunLoopDispatch.h"
#include "core/steps/ScanSteps.h"
#include "support/TempVolume.h"
#include "support/TestDoubles.h"

#include <gtest/gtest.h>

namespace sweepora {
namespace {

using namespace std::chrono_literals;

TEST(AdwareSection, EveryScanEndsWithThePromotionRowAlone)
{
    test::TempVolume v;  // no browser, no Mail, no Flash
    PosixFileManager fm;
    RunLoopDispatch dispatch;
    ScanDriver driver(v.volume(), fm, dispatch, defaultScanSteps());
    driver.resetAndAddAvailableApplications();
    ASSERT_TRUE(dispatch.runUntil([&] { return driver.scanningDone(); }, 20s));
    ASSERT_FALSE(driver.availableApps().empty());
    const ScanCategory& last = *driver.availableApps().back();
    EXPECT_TRUE(last.isPromotionRow());
    EXPECT_TRUE(last.name.empty() && last.items.empty() && !last.size && !last.image && !last.bytes);
    for (std::size_t i = 0; i + 1 < driver.availableApps().size(); ++i)
        EXPECT_FALSE(driver.availableApps()[i]->isPromotionRow());
}

TEST(AdwareSection, TheButtonOpensTheStorePageOnly)
{
    test::RecordingWorkspace workspace;
    workspace.running = {"Safari"};
    RedirectToAdwarePath(workspace);
    EXPECT_EQ(workspace.opened, std::vector<std::string>{adwareStorePageAddress});
    EXPECT_FALSE(std::string(adwareStorePageAddress).empty());
}

} // namespace
} // namespace sweepora
