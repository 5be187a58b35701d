#pragma once

// What the series natives check beyond their arguments: the chart meshes
// are made on the running engine's graphics device and shader constants,
// which exist only from the engine's start-up to its shut-down.

#include <stdexcept>
#include <string>

#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRShaderConstant.h"

namespace mvrbind {

// std::logic_error (a RuntimeException for Java) while there is no device.
inline void RequireDevice(const char* pNative) {
    if (MVRGraphicsSubSystem::ms_Singleton == nullptr || MVRShaderConstantsManager::ms_Singleton == nullptr)
        throw std::logic_error(std::string(pNative) + ": the engine is not running");
}

}  // namespace mvrbind
