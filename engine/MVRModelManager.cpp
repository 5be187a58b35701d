#include "engine/MVRModelManager.h"

MVRModelManager::MVRModelManager() {}

MVRModelManager::~MVRModelManager() {}
