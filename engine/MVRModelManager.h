#pragma once

#include "engine/MVRModel.h"
#include "foundation/MVRResourceManager.h"

// The engine's cache of models by path: one shared model per path, created
// (and loaded) on its first Aquire and deleted with the manager. Created by
// the graphics start-up after the lighting manager, deleted first among the
// managers at shut-down.
class MVRModelManager : public MVRResourceManager<MVRModel, MVRModelManager> {
public:
    MVRModelManager();
    ~MVRModelManager() override;

    MVRModelManager(const MVRModelManager&) = delete;
    MVRModelManager& operator=(const MVRModelManager&) = delete;
};
