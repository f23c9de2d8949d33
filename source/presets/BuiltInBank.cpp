#include "presets/FactoryBank.h"

#include <BinaryData.h>

#include <algorithm>

const FactoryBank& builtInFactoryBank ()
{
    static const FactoryBank bank = []
    {
        auto parsed = parseFactoryBank (
            std::string (BinaryData::factorybank_txt, static_cast<size_t> (BinaryData::factorybank_txtSize)));
        // The build reads the same table and stops on a fault, so this is sound.
        jassert (parsed.error.empty());
        std::stable_sort (parsed.presets.begin(), parsed.presets.end(),
                          [] (const auto& a, const auto& b)
                          { return a.category != b.category ? a.category < b.category : a.name < b.name; });
        return parsed;
    }();
    return bank;
}
