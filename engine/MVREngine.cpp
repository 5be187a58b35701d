#include "engine/MVREngine.h"

#include "engine/MVREngineCallbacks.h"

MVREngine::MVREngine() : m_pCallbacks(nullptr) {}

MVREngine::~MVREngine() {
    delete m_pCallbacks;
    m_pCallbacks = nullptr;
}
