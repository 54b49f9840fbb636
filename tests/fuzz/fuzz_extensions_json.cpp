// Firefox's "extensions.json": whatever it says, no add-on location outside the profile
// folder that named it becomes a record.
#include "FuzzVolume.h"
#include "core/browsers/BrowserTable.h"
#include "core/extensions/PrivacyScan.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sweepora;
    fuzz::FuzzVolume v;
    const std::string profile = "Library/Application Support/Firefox/Profiles/ab12.default-release";
    v.write(profile + "/extensions.json", {reinterpret_cast<const char*>(data), size});
    v.write(profile + "/extensions/a@b.xpi", "xpi");
    v.write("Documents/letter.txt", "mine");
    const ScanEnv env{v.volume(), v.fileManager};
    const std::string inside = v.volume().home(profile) + "/";
    for (const auto& r : PrivacyScan::getFirefoxExtensionList(env, firefoxBrowser()))
        if (r.urlExt.compare(0, inside.size(), inside) != 0 || r.urlExt.find("/../") != std::string::npos ||
            r.urlExt.find("/./") != std::string::npos)
            std::abort();
    return 0;
}
