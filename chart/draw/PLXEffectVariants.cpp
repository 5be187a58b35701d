#include "chart/draw/PLXEffectVariants.h"

#include <set>
#include <utility>

std::vector<PLXEffectVariant> PLXChartEffectVariants() {
    std::vector<PLXEffectVariant> variants;
    std::set<std::pair<std::string, uint32_t>> seen;
    for (const PLXEffectRequest* pRow : plx_effects::kAll) {
        for (int iDevice = 0; iDevice < 8; ++iDevice) {
            const uint32_t uiFlags = pRow->FlagsFor((iDevice & 1) != 0, (iDevice & 2) != 0, (iDevice & 4) != 0);
            if (seen.insert({pRow->m_pFile, uiFlags}).second) variants.push_back({pRow->m_pFile, uiFlags});
        }
    }
    return variants;
}
