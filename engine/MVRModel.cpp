#include "engine/MVRModel.h"

#include "foundation/MVRFileSystem.h"

MVRModel::MVRModel(const char* pPath) {
    if (pPath) LoadModel(this, pPath);
}

MVRModel::~MVRModel() {}

void MVRModel::LoadModel(MVRModel*, const char* pPath) {
    if (MVRFileStream* pStream = MVRFileSystem::OpenFileStream(pPath, "rb")) fclose(pStream);
}
