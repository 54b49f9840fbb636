// A Chrome extension's "manifest.json" and its "messages.json" (the input split at a
// "----" line): the reader never crashes and every record has its id folder as location.
#include "FuzzVolume.h"
#include "core/browsers/BrowserTable.h"
#include "core/extensions/PrivacyScan.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sweepora;
    const auto [manifest, messages] = fuzz::splitInput({reinterpret_cast<const char*>(data), size});
    fuzz::FuzzVolume v;
    const std::string chrome = "Library/Application Support/Google/Chrome/";
    v.write(chrome + "Local State", R"({"profile":{"info_cache":{"Default":{"name":"P"}}}})");
    const std::string version = chrome + "Default/Extensions/abcdefghijklmnop/1.0_0/";
    v.write(version + "manifest.json", manifest);
    v.write(version + "_locales/en/messages.json", messages);
    const ScanEnv env{v.volume(), v.fileManager};
    const auto records = PrivacyScan::getChromeExtensionList(env, chromeBrowser());
    if (!records)
        std::abort();
    for (const auto& r : *records)
        if (r.urlExt != v.volume().home(chrome + "Default/Extensions/abcdefghijklmnop"))
            std::abort();
    return 0;
}
