#pragma once

namespace tessel
{
// libcurl sets up its global state, and its TLS library's, on first use and
// keeps it until curl_global_cleanup, which the framework never calls: every
// unload of the module after a fetch lost that state (about 100 KB). The
// update check takes one reference of its own before its first fetch and
// gives it back when the module unloads; libcurl counts references, so a host
// that uses it as well keeps its own. Nothing to do where the framework does
// not fetch with libcurl.
void holdNetworkLibraryUntilUnload();
} // namespace tessel
