#include "WineTestEnvironment.h"

#include <unistd.h>

#include <cstdlib>

void WineTestEnvironment::SetUp()
{
    char templ[] = "/tmp/ostrel-wine-XXXXXX";
    ASSERT_NE (mkdtemp (templ), nullptr);
    folder = templ;
    setenv ("WINEPREFIX", (folder / "prefix").c_str(), 1);
    setenv ("WINEDEBUG", "-all", 1);
    setenv ("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
    // Wine's windows, the editor's included, go to a display of our own.
    display = std::make_unique<VirtualDisplay>();
    ASSERT_FALSE (display->name.empty()) << "Xvfb did not start";
    setenv ("DISPLAY", display->name.c_str(), 1);
    // No program started here may touch the real home folder or ask a real
    // update server, also when this runs outside CTest.
    std::filesystem::create_directories (folder / "home" / ".config");
    setenv ("HOME", (folder / "home").c_str(), 1);
    setenv ("XDG_CONFIG_HOME", (folder / "home" / ".config").c_str(), 1);
    setenv ("TESSEL_UPDATE_URL", "http://127.0.0.1:9/versions.json", 0);
    const std::string update = std::getenv ("TESSEL_UPDATE_URL");
    ASSERT_EQ (update.rfind ("http://127.0.0.1", 0), 0u) << "TESSEL_UPDATE_URL must be a loopback address";
    // WINEDEBUG=-all keeps Wine's own messages off stderr.
    auto boot = runProcess ({ OSTREL_WINE, "wineboot", "--init" });
    ASSERT_EQ (boot.exitCode, 0) << boot.errors;
}

void WineTestEnvironment::TearDown()
{
    runProcess ({ OSTREL_WINESERVER, "--kill" });
    display.reset();
    std::error_code ignored;
    std::filesystem::remove_all (folder, ignored);
}

ProcessResult underWine (std::vector<std::string> arguments)
{
    arguments.insert (arguments.begin(), OSTREL_WINE);
    return runProcess (arguments);
}

void waitForWine ()
{
    runProcess ({ OSTREL_WINESERVER, "--wait" });
}
