#pragma once

// The two chart classes Java may subclass. Each director derives from the
// class it overrides first and from Swig::Director second; every virtual
// operation the Java class overrides (found once, at connect) is forwarded to
// the matching static callback of Plexaro3DNativeJNI, the others run the
// library's own code.

#include <jni.h>

#include <cstdint>

#include "binding/runtime/JavaOwnership.h"
#include "binding/runtime/SwigDirector.h"
#include "chart/scene/PLXRenderPassInfo.h"
#include "chart/scene/PLXSceneEntity.h"

class SwigDirector_PLXRenderPassInfo : public PLXRenderPassInfo, public Swig::Director {
public:
    explicit SwigDirector_PLXRenderPassInfo(JNIEnv* pEnv);
    ~SwigDirector_PLXRenderPassInfo() override;
    PLXCoordinateCalculator* GetXCalc() override;
    PLXCoordinateCalculator* GetYCalc() override;
    PLXCoordinateCalculator* GetZCalc() override;
    bool GetHasChanges() override;

    void swig_connect_director(JNIEnv* pEnv, jobject pSelf, jclass pClass, bool bMemOwn, bool bWeakGlobal);
    bool swig_overrides(int i) const { return swig_override[i]; }

private:
    PLXCoordinateCalculator* Calc(int iFlag, const char* pPure, const char* pNull);
    bool swig_override[4];
};

class SwigDirector_PLXSceneEntity : public PLXSceneEntity, public Swig::Director {
public:
    explicit SwigDirector_PLXSceneEntity(JNIEnv* pEnv);
    ~SwigDirector_PLXSceneEntity() override;

    void OnRTU() override;
    MVRObjectType* GetObjectType() const override;
    void SetPosition(const MVRVector3& position) override;
    void SetRotation(const MVRVector3& axis, float fAngle) override;
    void SetScale(const MVRVector3& scale) override;
    const MVRVector3& GetPosition() const override;
    void Update(float fDeltaTime) override;
    void Draw(eMVRRenderPassType pass) override;
    void DrawRaw(eMVRRenderPassType pass) override;
    void DebugRender() override;
    void UpdateVisibility(MVRCamera* pCamera, unsigned int uiMask) override;
    void SetMaterial(const MVRMaterial& material) override;
    void Render() override;
    void RenderRaw() override;
    void OnEngineRestart() override;
    int GetKind() override;
    MVRBBox* GetBounds() override;
    PLXMesh* GetMesh() override;
    MVRTexture* GetHeightMap() override;

    void swig_connect_director(JNIEnv* pEnv, jobject pSelf, jclass pClass, bool bMemOwn, bool bWeakGlobal);
    bool swig_overrides(int i) const { return swig_override[i]; }

private:
    bool swig_override[19];
    // The position a getPosition override returned, copied so that the
    // caller's reference does not depend on the Java object's vector.
    mutable MVRVector3 m_UpcallPosition;
};

// The connect and change-of-ownership natives: nothing for address 0, an
// object that is not a director of the class, or a null Java object.
template <class Director, class Base>
void SwigConnectDirector(JNIEnv* pEnv, jobject pSelf, jlong lAddress, jboolean bMemOwn, jboolean bWeakGlobal) {
    Director* pDirector = dynamic_cast<Director*>(reinterpret_cast<Base*>(static_cast<uintptr_t>(lAddress)));
    if (!pDirector || !pSelf) return;
    jclass pClass = pEnv->GetObjectClass(pSelf);
    if (!pClass) return;
    pDirector->swig_connect_director(pEnv, pSelf, pClass, bMemOwn == 1, bWeakGlobal == 1);
    pEnv->DeleteLocalRef(pClass);
}
// Handing the object to the library (bTake false) ends Java's ownership in
// the binding's record, so that a delete_ of the handle is refused from then
// on; taking it back records it as Java's again, as the proxy class pClass.
template <class Director, class Base>
void SwigChangeOwnership(JNIEnv* pEnv, jobject pSelf, jlong lAddress, jboolean bTake, const char* pClass) {
    Base* pBase = reinterpret_cast<Base*>(static_cast<uintptr_t>(lAddress));
    Director* pDirector = dynamic_cast<Director*>(pBase);
    if (!pDirector || !pSelf) return;
    pDirector->swig_java_change_ownership(pEnv, pSelf, bTake != 0);
    if (bTake)
        mvrbind::Own(pBase, pClass);
    else
        mvrbind::Disown(pBase);
}
