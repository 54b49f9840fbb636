#include "cli/DemoVolume.h"

namespace sweepora::cli::demo {

namespace {

void writeManifest(const std::string& versionFolder, std::string_view name, std::string_view version)
{
    writeFile(joinPath(versionFolder, "manifest.json"),
              "{\n  \"manifest_version\": 3,\n  \"name\": \"" + std::string(name) + "\",\n  \"version\": \"" +
                  std::string(version) + "\",\n  \"default_locale\": \"en\"\n}\n");
    writeSizedFile(joinPath(versionFolder, "background.js"), 9'000);
}

void writeChromeExtensions(const Volume& v)
{
    const std::string data = v.home("Library/Application Support/Google/Chrome");
    const std::string personal = joinPath(data, "Default/Extensions");
    const std::string work = joinPath(data, "Profile 1/Extensions");

    // Updated while Chrome ran: the old and the new version folder both remain.
    const std::string notes = "kdjfhgmfnocpgaheijbdlkpjomndahpe";
    for (const char* version : {"1.4.0_0", "1.5.2_0"}) {
        const std::string f = joinPath(joinPath(personal, notes), version);
        writeManifest(f, "__MSG_appName__", std::string_view(version).substr(0, 5));
        writeFile(joinPath(f, "_locales/en/messages.json"),
                  R"({"appName": {"message": "Quick Notes", "description": "Extension name"}})");
        writeFile(joinPath(f, "_locales/de/messages.json"), R"({"appName": {"message": "Schnelle Notizen"}})");
    }

    // A plain name, and an empty version folder left over by an update.
    const std::string reader = joinPath(personal, "pbmlfaiicoikhdbjagjbglnbfcbcojpj");
    writeManifest(joinPath(reader, "4.9.1_0"), "Reader Mode Plus", "4.9.1");
    makeFolder(joinPath(reader, "4.8.0_0"));

    // The same extension in the second profile, and one named through "en_US" only.
    writeManifest(joinPath(work, notes + "/1.5.2_0"), "__MSG_appName__", "1.5.2");
    writeFile(joinPath(work, notes + "/1.5.2_0/_locales/en/messages.json"), R"({"appName": {"message": "Quick Notes"}})");
    const std::string coupons = joinPath(work, "hmeplmcfdbiogkafmgkbjdleinfmaepg/3.0.7_0");
    writeManifest(coupons, "__MSG_EXT_NAME__", "3.0.7");
    writeFile(joinPath(coupons, "_locales/en_US/messages.json"),
              R"({"ext_name": {"message": "Coupon Finder"}, "ext_description": {"message": "Finds coupons"}})");
}

void writeFirefoxAddons(const Volume& v)
{
    const std::string profile = "/Users/" + v.user() + "/Library/Application Support/Firefox/Profiles/q8x2m1vd.default-release";
    const std::string addonsFolder = profile + "/extensions";
    const std::string builtIn = "/Applications/Firefox.app/Contents/Resources/browser/features/screenshots@mozilla.org.xpi";
    writeSizedFile(v.systemPath(addonsFolder + "/tabstash@quillmere-demo.org.xpi"), 48'000);
    writeSizedFile(v.systemPath(addonsFolder + "/{6f1c2d3e-8a4b-4c5d-9e0f-1a2b3c4d5e6f}.xpi"), 120'000);
    writeSizedFile(v.systemPath(builtIn), 64'000);

    // Firefox also lists its built-in add-ons here, with paths inside the application bundle.
    writeFile(v.systemPath(profile + "/extensions.json"), R"({"schemaVersion": 35, "addons": [
  {"id": "tabstash@quillmere-demo.org", "location": "app-profile", "version": "2.3.1", "type": "extension",
   "defaultLocale": {"name": "Tab Stash", "description": "Put tabs away for later"}, "active": true,
   "path": ")" + addonsFolder + R"(/tabstash@quillmere-demo.org.xpi"},
  {"id": "{6f1c2d3e-8a4b-4c5d-9e0f-1a2b3c4d5e6f}", "location": "app-profile", "version": "1.0.4", "type": "extension",
   "defaultLocale": {"name": "Privacy Badge"}, "active": true,
   "path": ")" + addonsFolder + R"(/{6f1c2d3e-8a4b-4c5d-9e0f-1a2b3c4d5e6f}.xpi"},
  {"id": "screenshots@mozilla.org", "location": "app-builtin", "version": "39.0.1", "type": "extension",
   "defaultLocale": {"name": "Firefox Screenshots"}, "active": true,
   "path": ")" + builtIn + R"("},
  {"id": "default-theme@mozilla.org", "location": "app-builtin", "version": "1.3", "type": "theme",
   "defaultLocale": {"name": "System theme — auto"}, "active": true, "path": null}
]}
)");
}

void writeSafariExtensions(const Volume& v)
{
    const std::string e = v.home("Library/Safari/Extensions");
    writeSizedFile(joinPath(e, "Ad Shield.safariextz"), 210'000);
    writeSizedFile(joinPath(e, "Translate Helper.safariextz"), 95'000);
    writeFile(joinPath(e, "Extensions.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Installed Extensions</key>"
              "<array/></dict></plist>\n");
    writeSizedFile(joinPath(e, ".DS_Store"), 6'148);
}

} // namespace

void writeExtensions(const Volume& volume)
{
    writeChromeExtensions(volume);
    writeFirefoxAddons(volume);
    writeSafariExtensions(volume);
}

} // namespace sweepora::cli::demo
