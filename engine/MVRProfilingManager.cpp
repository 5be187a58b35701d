/*
 * Times named stretches of code and draws the results as text. BeginTimer creates a timer on first
 * use and returns the pointer that EndTimer takes back. Reset ends a frame by moving the figures
 * to the last-frame fields, and Write reads those fields, so it shows the last completed frame.
 * The list owns the timers and sets the drawing order; the map only finds them by name.
 */
#include "engine/MVRProfilingManager.h"

#include "engine/MVRText.h"
#include "foundation/MVRColor.h"
#include "graphics/MVRGraphicsSubSystem.h"
#include "graphics/MVRPrimaryTarget.h"

MVRProfilingManager::MVRProfilingManager() : m_FrameCounter(1.0f) {}

MVRProfilingManager::~MVRProfilingManager() {
    for (MVRProfilingTimer* pTimer : m_Timers) delete pTimer;
    m_Timers.clear();
    m_TimersByName.clear();
}

void MVRProfilingManager::RegisterTimer(const std::string& strName) {
    if (m_TimersByName.count(strName)) return;
    MVRProfilingTimer* pTimer = new MVRProfilingTimer(strName);
    m_Timers.push_back(pTimer);
    m_TimersByName[strName] = pTimer;
}

void MVRProfilingManager::UnregisterTimer(const std::string&) {}

MVRProfilingTimer* MVRProfilingManager::BeginTimer(const std::string& strName) {
    RegisterTimer(strName);
    MVRProfilingTimer* pTimer = m_TimersByName[strName];
    // In nested or recursive use only the outermost call gets the timer. Inner calls get null,
    // which EndTimer ignores, so they cannot stop it early.
    if (pTimer->m_Timer.m_bRunning) return nullptr;
    pTimer->Begin();
    return pTimer;
}

void MVRProfilingManager::EndTimer(MVRProfilingTimer* pTimer) {
    if (pTimer) pTimer->End();
}

void MVRProfilingManager::Reset() {
    m_FrameCounter.Tick();
    for (MVRProfilingTimer* pTimer : m_Timers) pTimer->Reset();
}

void MVRProfilingManager::Write() {
    MVRGraphicsSubSystem* pDevice = MVRGraphicsSubSystem::ms_Singleton;
    MVRPrimaryTarget* pTarget = pDevice ? pDevice->GetPrimaryTarget() : nullptr;
    if (!pTarget) return;
    pDevice->Begin2DMode(pTarget->m_iWidth, pTarget->m_iHeight, false);
    MVRText::Begin();

    // Text size and colour are shared by all users of MVRText, so they are saved here and put back
    // below.
    const float fSize = MVRText::GetSize();
    const MVRColor3 color = MVRText::GetColor();
    MVRText::SetSize(32.0f);
    MVRText::SetColor(MVRColor3::White);

    float fY = static_cast<float>(pTarget->m_iHeight - 128);
    for (const MVRProfilingTimer* pTimer : m_Timers) {
        if (pTimer->m_iLastCount == 0) continue;
        MVRText::Printf(0.0f, fY, "%s : %f ( %d calls )", pTimer->m_strName.c_str(),
                        static_cast<double>(static_cast<float>(pTimer->m_dLastTotal * 1000.0)), pTimer->m_iLastCount);
        fY -= 32.0f;
    }
    MVRText::Printf(0.0f, fY, "FPS %d", m_FrameCounter.m_iLastCount);

    MVRText::SetSize(fSize);
    MVRText::SetColor(color);
    MVRText::End();
    pDevice->End2DMode();
}
