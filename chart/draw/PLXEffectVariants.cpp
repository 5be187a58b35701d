/*
 * Expands the toolkit's effect table into distinct pairs of file and flags, in order of first
 * appearance.
 */
#include "chart/draw/PLXEffectVariants.h"

#include <set>
#include <utility>

#include "chart/draw/PLXImmediateDrawMembers.h"

std::vector<PLXEffectVariant> PLXChartEffectVariants() {
    std::vector<PLXEffectVariant> variants;
    std::set<std::pair<std::string, uint32_t>> seen;
    for (const PLXEffectRow& row : PLXToolkitEffectRows()) {
        const PLXEffectRequest& request = row.m_Request;
        // Bits 0, 1 and 2 stand for float textures, derivatives and instancing: 5 is a device
        // lacking only derivatives.
        for (int iDevice = 0; iDevice < 8; ++iDevice) {
            const uint32_t uiFlags = request.FlagsFor((iDevice & 1) != 0, (iDevice & 2) != 0, (iDevice & 4) != 0);
            if (seen.insert({request.m_pFile, uiFlags}).second) variants.push_back({request.m_pFile, uiFlags});
        }
    }
    return variants;
}
