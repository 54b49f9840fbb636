#include "core/model/SizeAccounting.h"

#include "core/model/ScanSizes.h"
#include "core/model/ByteCountFormatter.h"

namespace sweepora {

SizeText sizeTextFor(std::int64_t bytes)
{
    std::string text = ByteCountFormatter::stringFromByteCount(bytes);
    if (text == "Zero KB")
        return {"0 byte", false};
    return {std::move(text), true};
}

ScanItemPtr makeItem(std::vector<std::string> paths, std::string name)
{
    auto item = std::make_shared<ScanItem>();
    item->check = (name == "Downloads") ? CheckState::Unticked : CheckState::Ticked;
    item->header = paths.empty();
    item->content = FileItem{std::move(paths)};
    item->name = std::move(name);
    return item;
}

SizeResult fileSizeOf(const ScanEnv& env, const std::string& path)
{
    if (env.sizes)
        return env.sizes->sizeOf(path);
    return env.fileManager.totalAllocatedSize(path);
}

const std::vector<std::string>& sizedPathsOf(const ScanItem& item)
{
    if (const FileItem* files = item.files())
        return files->paths;
    return item.history()->rewrittenFiles;
}

std::int64_t countSize(const ScanEnv& env, ItemList& items)
{
    std::int64_t total = 0;
    for (auto& item : items) {
        std::int64_t itemTotal = 0;
        bool complete = true;
        for (const auto& path : sizedPathsOf(*item)) {
            const SizeResult size = fileSizeOf(env, path);
            itemTotal += size.bytes;
            complete = complete && size.complete;
        }
        item->incomplete = !complete;
        // Once per item and scan: the size shown is what could be read.
        if (item->incomplete && env.log)
            env.log->log("Part of \"" + item->name + "\" could not be read; its size counts what could");
        auto text = sizeTextFor(itemTotal);
        item->sizeText = std::move(text.text);
        item->enabled = text.enabled;
        item->bytes = itemTotal;
        total += itemTotal;
    }
    return total;
}

ScanCategoryPtr finishCategory(const ScanEnv& env, std::string name, ItemList items, ImageRef img)
{
    const std::int64_t total = countSize(env, items);
    auto text = sizeTextFor(total);
    auto category = std::make_shared<ScanCategory>();
    category->name = std::move(name);
    category->items = std::move(items);
    category->size = std::move(text.text);
    category->enabled = text.enabled;
    category->bytes = total;
    category->image = std::move(img);
    category->check = CheckState::Ticked;
    return category;
}

ScanCategoryPtr finishCategory(const ScanEnv& env, ListedCategory listed)
{
    auto category = finishCategory(env, std::move(listed.name), std::move(listed.items), std::move(listed.img));
    category->browser = listed.browser;
    return category;
}

} // namespace sweepora
