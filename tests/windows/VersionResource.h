#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The parts of a Windows VS_VERSIONINFO resource a host or Explorer shows.
struct VersionResource
{
    bool valid = false;
    std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
    std::uint32_t productVersionMS = 0, productVersionLS = 0;
    // String tables by block name ("040904E4" is US English, code page 1252).
    std::map<std::string, std::map<std::string, std::string>> strings;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations; // language, code page
};

// Parses the raw bytes of a version resource (RT_VERSION, as extracted by
// wrestool --raw). Returns valid = false on any inconsistency.
VersionResource parseVersionResource (const std::string& bytes);
