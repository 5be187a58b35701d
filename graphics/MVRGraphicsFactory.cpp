/*
 * Holds the backend-independent part of the factory: a null default for sampler states and a
 * legacy-format route into the backend's own declaration creation.
 */
#include "graphics/MVRGraphicsFactory.h"

MVRGraphicsFactory::MVRGraphicsFactory() {}

MVRGraphicsFactory::~MVRGraphicsFactory() {}

MVRPlatformSamplerState* MVRGraphicsFactory::CreateInternalSamplerState(const MVRSamplerDescriptor&) {
    return nullptr;
}

MVRPlatformVertexDeclaration* MVRGraphicsFactory::CreateDeclaration(int iLegacyVertexFormat,
                                                                    MVRShaderEffect* pEffect) {
    // The list is local and lives only for this call.
    MVRVertexElementList elements;
    MVRVertexDeclaration::FillVertexElementsFromLegacyVertexFormat(
        elements, static_cast<unsigned>(iLegacyVertexFormat));
    return CreateDeclaration(elements, pEffect);
}
