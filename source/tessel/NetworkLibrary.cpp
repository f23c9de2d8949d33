#include "tessel/NetworkLibrary.h"

#include <juce_core/juce_core.h>

#if (JUCE_LINUX || JUCE_BSD) && JUCE_USE_CURL && ! JUCE_LOAD_CURL_SYMBOLS_LAZILY
 #include <curl/curl.h>
 #define TESSEL_HOLDS_LIBCURL 1
#endif

namespace tessel
{
#if TESSEL_HOLDS_LIBCURL
namespace
{
// Destroyed with the module's other statics, when the host unloads it.
struct LibcurlReference
{
    LibcurlReference() : held (curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

    ~LibcurlReference()
    {
        if (held)
            curl_global_cleanup();
    }

    const bool held;
};
} // namespace

void holdNetworkLibraryUntilUnload()
{
    static LibcurlReference reference;
}
#else
void holdNetworkLibraryUntilUnload() {}
#endif
} // namespace tessel
