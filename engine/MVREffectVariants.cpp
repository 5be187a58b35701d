#include "engine/MVREffectVariants.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

// The keys of every context of up to the remaining slots whose kinds do not
// go down from slot to slot (the order in which contexts take their lights).
void AddKeys(uint32_t uiKey, uint32_t uiSlot, uint32_t uiLowestKind, std::set<uint32_t>& keys) {
    if (uiSlot > 0) keys.insert(uiKey);
    if (uiSlot == MVR_LIGHT_KEY_SLOTS) return;
    for (uint32_t uiKind = uiLowestKind; uiKind <= MVR_LIGHT_KEY_POINT; ++uiKind)
        AddKeys(uiKey | MVRLightKeyOf(uiKind, uiSlot), uiSlot + 1, uiKind, keys);
}

class VariantList {
public:
    void Add(const char* pFile, uint32_t uiFlags) {
        if (m_Seen.insert({pFile, uiFlags}).second) m_Variants.push_back({pFile, uiFlags});
    }
    std::vector<MVREffectVariant> m_Variants;

private:
    std::set<std::pair<std::string, uint32_t>> m_Seen;
};

void AddBaseEffect(VariantList& list) {
    using namespace mvr_effects;
    const char* const pBase = "supershader.fx";
    const std::vector<uint32_t> keys = MVRLightingKeys();
    const uint32_t uiMainLight = MVRLightKeyOf(MVR_LIGHT_KEY_DIRECTIONAL, 0);
    // The built-in effects and the declarations of their layouts (no light).
    for (uint32_t uiLayout : kBuiltInLayouts) list.Add(pBase, uiLayout);
    for (uint32_t uiLayout : kModelLayouts) {
        // The effect manager's declaration of the layout.
        list.Add(pBase, uiLayout);
        // Forward draws: the first context with the ambient light, the
        // additive ones without it (and a chart, which removes it for good).
        // A material with a specular texture adds its bit (layouts with
        // texture coordinates).
        const bool bSpecular = (uiLayout & TC) != 0;
        for (uint32_t uiKey : keys) {
            list.Add(pBase, uiLayout | uiKey | MVR_SHADER_FLAG_AMBIENT);
            list.Add(pBase, uiLayout | uiKey);
            if (!bSpecular) continue;
            list.Add(pBase, uiLayout | uiKey | MVR_SHADER_FLAG_AMBIENT | MVR_SHADER_FLAG_SPECULAR_TEXTURE);
            list.Add(pBase, uiLayout | uiKey | MVR_SHADER_FLAG_SPECULAR_TEXTURE);
        }
        // The depth pass of devices without derivatives, before and after
        // the chart's main light was set.
        list.Add(pBase, uiLayout | MVR_SHADER_FLAG_DEPTH_PASS);
        list.Add(pBase, uiLayout | uiMainLight | MVR_SHADER_FLAG_DEPTH_PASS);
    }
}

}  // namespace

std::vector<uint32_t> MVRLightingKeys() {
    std::set<uint32_t> keys;
    AddKeys(0, 0, MVR_LIGHT_KEY_DIRECTIONAL, keys);
    return std::vector<uint32_t>(keys.begin(), keys.end());
}

std::vector<MVREffectVariant> MVREngineEffectVariants() {
    VariantList list;
    AddBaseEffect(list);
    // The immediate drawing's thick lines and points, the passes' own effects.
    list.Add("lines.fx", 0);
    list.Add("points.fx", 0);
    list.Add("selection.fx", 0);
    list.Add("skybox.fx", 0);
    // The text effect: every combination of its four bits.
    for (uint32_t uiFlags = 0; uiFlags < 16; ++uiFlags) list.Add("ascii.fx", uiFlags);
    return list.m_Variants;
}
