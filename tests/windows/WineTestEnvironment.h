#pragma once

#include "../common/VirtualDisplay.h"
#include "Processes.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Wine in a prefix made for this test program and removed after it, with its
// windows on a virtual display, a temporary home folder and a loopback update
// address; Wine's .NET and browser installers stay off so nothing is
// downloaded. Register one with ::testing::AddGlobalTestEnvironment.
class WineTestEnvironment : public ::testing::Environment
{
public:
    static inline std::filesystem::path folder; // holds prefix/ and home/

    void SetUp () override;
    void TearDown () override;

private:
    std::unique_ptr<VirtualDisplay> display;
};

// A Windows program (and its arguments, paths already Windows paths) under Wine.
ProcessResult underWine (std::vector<std::string> arguments);

// Waits until every process of the prefix has ended, as a Windows session
// would before its user looks at the result of an uninstaller.
void waitForWine ();
