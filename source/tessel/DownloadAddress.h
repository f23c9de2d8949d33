#pragma once

#include <juce_core/juce_core.h>

namespace tessel
{
// The downloads page address comes from the network and ends up in the
// system's URL opener, which on Linux runs it through "/bin/sh -c" inside
// double quotes. Only an absolute http or https address made of URI
// characters that the shell leaves alone inside double quotes is accepted.
bool isSafeDownloadAddress (const juce::String& address);

// Opens the address in the default browser if it passes the check above;
// returns whether a browser was asked to open it.
bool openDownloadPage (const juce::String& address);
} // namespace tessel
