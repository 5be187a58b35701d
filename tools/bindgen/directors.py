"""The Java side the generator writes for the two director classes: the
static callbacks of Plexaro3DNativeJNI (one per upcall, each calling the
proxy method of that name) and the director base proxies, whose methods are
what a Java subclass overrides."""


def _addr(expr):
    return "(%s == null ? 0 : %s.swigCPtr)" % (expr, expr)


_PASSINFO_CB = ""
for _m in ("getXCalc", "getYCalc", "getZCalc"):
    _PASSINFO_CB += ("  public static long SwigDirector_PLXRenderPassInfo_%s(PLXRenderPassInfo jself) {\n"
                     "    PLXCoordinateCalculator c = jself.%s();\n    return %s;\n  }\n" % (_m, _m, _addr("c")))
_PASSINFO_CB += ("  public static boolean SwigDirector_PLXRenderPassInfo_getHasChanges(PLXRenderPassInfo jself) {\n"
                 "    return jself.getHasChanges();\n  }\n")

_E = "  public static %s SwigDirector_PLXSceneEntity_%s(PLXSceneEntity jself%s) {\n%s  }\n"
_ENTITY_CB = "".join([
    _E % ("void", "onRTU", "", "    jself.onRTU();\n"),
    _E % ("long", "getObjectType", "", "    SWIGTYPE_p_MVRObjectType t = jself.getObjectType();\n    return %s;\n" % _addr("t")),
    _E % ("void", "setPosition", ", long position", "    jself.setPosition(new MVRVector3(position));\n"),
    _E % ("void", "setRotation", ", long axis, float angle", "    jself.setRotation(new MVRVector3(axis), angle);\n"),
    _E % ("void", "setScale", ", long scale", "    jself.setScale(new MVRVector3(scale));\n"),
    _E % ("long", "getPosition", "", "    MVRVector3 v = jself.getPosition();\n    return %s;\n" % _addr("v")),
    _E % ("void", "update", ", float dt", "    jself.update(dt);\n"),
    _E % ("void", "draw", ", int pass", "    jself.draw(pass);\n"),
    _E % ("void", "drawRaw", ", int pass", "    jself.drawRaw(pass);\n"),
    _E % ("void", "debugRender", "", "    jself.debugRender();\n"),
    _E % ("void", "updateVisibility", ", long camera, long mask",
          "    jself.updateVisibility(camera == 0 ? null : new MVRCamera(camera), mask);\n"),
    _E % ("void", "setMaterial", ", long material", "    jself.setMaterial(new MVRMaterial(material));\n"),
    _E % ("void", "render", "", "    jself.render();\n"),
    _E % ("void", "renderRaw", "", "    jself.renderRaw();\n"),
    _E % ("void", "onEngineRestart", "", "    jself.onEngineRestart();\n"),
    _E % ("int", "getKind", "", "    return jself.getKind();\n"),
    _E % ("long", "getBounds", "", "    SWIGTYPE_p_MVRBBox b = jself.getBounds();\n    return %s;\n" % _addr("b")),
    _E % ("long", "getMesh", "", "    SWIGTYPE_p_PLXMesh m = jself.getMesh();\n    return %s;\n" % _addr("m")),
    _E % ("long", "getHeightMap", "", "    MVRTexture t = jself.getHeightMap();\n    return %s;\n" % _addr("t")),
])

DIRECTOR_CALLBACKS = {"PLXRenderPassInfo": _PASSINFO_CB, "PLXSceneEntity": _ENTITY_CB}

_OWNERSHIP = """
  public synchronized void delete() {
    if (swigCPtr != 0) {
      if (swigCMemOwn) {
        swigCMemOwn = false;
        Plexaro3DNativeJNI.delete_%(c)s(swigCPtr);
      }
      swigCPtr = 0;
    }
  }

  // Called by the native object's destructor: the proxy forgets its address.
  public void swigDirectorDisconnect() {
    swigCMemOwn = false;
    delete();
  }

  // The library takes over the native object's lifetime (the director then
  // holds this object strongly).
  public void swigReleaseOwnership() {
    swigCMemOwn = false;
    Plexaro3DNativeJNI.%(c)s_change_ownership(this, swigCPtr, false);
  }

  public void swigTakeOwnership() {
    swigCMemOwn = true;
    Plexaro3DNativeJNI.%(c)s_change_ownership(this, swigCPtr, true);
  }
"""

_PASSINFO_JAVA = """public class PLXRenderPassInfo {
  public long swigCPtr;
  protected boolean swigCMemOwn;

  public PLXRenderPassInfo(long cPtr) {
    swigCPtr = cPtr;
  }

  protected PLXRenderPassInfo(long cPtr, boolean cMemoryOwn) {
    swigCPtr = cPtr;
    swigCMemOwn = cMemoryOwn;
  }

  public PLXRenderPassInfo() {
    this(Plexaro3DNativeJNI.new_PLXRenderPassInfo(), true);
    Plexaro3DNativeJNI.PLXRenderPassInfo_director_connect(this, swigCPtr, swigCMemOwn, true);
  }
""" + (_OWNERSHIP % {"c": "PLXRenderPassInfo"}) + """
  private static PLXCoordinateCalculator calc(long c) {
    return c == 0 ? null : new PLXCoordinateCalculator(c);
  }

  public PLXCoordinateCalculator getXCalc() {
    return calc(Plexaro3DNativeJNI.PLXRenderPassInfo_getXCalc(swigCPtr, this));
  }

  public PLXCoordinateCalculator getYCalc() {
    return calc(Plexaro3DNativeJNI.PLXRenderPassInfo_getYCalc(swigCPtr, this));
  }

  public PLXCoordinateCalculator getZCalc() {
    return calc(Plexaro3DNativeJNI.PLXRenderPassInfo_getZCalc(swigCPtr, this));
  }

  public boolean getHasChanges() {
    return Plexaro3DNativeJNI.PLXRenderPassInfo_getHasChanges(swigCPtr, this);
  }
}
"""

# The entity's methods: the proxy class itself calls the plain native (the
# virtual call); a subclass calling up reaches the library's own code through
# the explicit native, never its own override again.
_ENTITY_METHODS = [
    # (Java result, name, params, args after the object pair, result wrapping)
    ("void", "setPosition", "MVRVector3 position", "position.swigCPtr, position", None),
    ("void", "setRotation", "MVRVector3 axis, float angle", "axis.swigCPtr, axis, angle", None),
    ("void", "setScale", "MVRVector3 scale", "scale.swigCPtr, scale", None),
    ("void", "setMaterial", "MVRMaterial material", "material.swigCPtr, material", None),
    ("void", "update", "float dt", "dt", None),
    ("void", "draw", "int pass", "pass", None),
    ("void", "drawRaw", "int pass", "pass", None),
    ("void", "debugRender", "", "", None),
    ("void", "updateVisibility", "MVRCamera camera, long mask",
     "camera == null ? 0 : camera.swigCPtr, camera, mask", None),
    ("void", "render", "", "", None),
    ("void", "renderRaw", "", "", None),
    ("void", "onEngineRestart", "", "", None),
    ("int", "getKind", "", "", None),
    ("SWIGTYPE_p_MVRBBox", "getBounds", "", "", "SWIGTYPE_p_MVRBBox"),
    ("SWIGTYPE_p_PLXMesh", "getMesh", "", "", "SWIGTYPE_p_PLXMesh"),
    ("MVRTexture", "getHeightMap", "", "", "MVRTexture"),
]


def _entity_method(res, name, params, args, wrap):
    call_args = "swigCPtr, this" + (", " + args if args else "")
    plain = "Plexaro3DNativeJNI.PLXSceneEntity_%s(%s)" % (name, call_args)
    explicit = "Plexaro3DNativeJNI.PLXSceneEntity_%sSwigExplicitPLXSceneEntity(%s)" % (name, call_args)
    head = "\n  public %s %s(%s) {\n" % (res, name, params)
    if res == "void":
        return head + "    if (getClass() == PLXSceneEntity.class) %s; else %s;\n  }\n" % (plain, explicit)
    if wrap is None:
        return head + "    return (getClass() == PLXSceneEntity.class) ? %s : %s;\n  }\n" % (plain, explicit)
    return head + ("    long c = (getClass() == PLXSceneEntity.class) ? %s : %s;\n"
                   "    return c == 0 ? null : new %s(c);\n  }\n" % (plain, explicit, wrap))


_ENTITY_JAVA = """public class PLXSceneEntity extends MVRSceneEntity {
  protected boolean swigCMemOwn;

  public PLXSceneEntity(long cPtr) {
    super(cPtr);
  }

  protected PLXSceneEntity(long cPtr, boolean cMemoryOwn) {
    super(cPtr);
    swigCMemOwn = cMemoryOwn;
  }

  public PLXSceneEntity() {
    this(Plexaro3DNativeJNI.new_PLXSceneEntity(), true);
    Plexaro3DNativeJNI.PLXSceneEntity_director_connect(this, swigCPtr, swigCMemOwn, true);
  }
""" + (_OWNERSHIP % {"c": "PLXSceneEntity"}) + """
  // The three operations the entity inherits run the engine entity's code.
  public void onRTU() {
  }

  public SWIGTYPE_p_MVRObjectType getObjectType() {
    long c = Plexaro3DNativeJNI.MVRSceneEntity_getObjectType(swigCPtr, this);
    return c == 0 ? null : new SWIGTYPE_p_MVRObjectType(c);
  }

  public MVRVector3 getPosition() {
    long c = Plexaro3DNativeJNI.MVRSceneEntity_getPosition(swigCPtr, this);
    return c == 0 ? null : new MVRVector3(c);
  }
""" + "".join(_entity_method(*m) for m in _ENTITY_METHODS) + "}\n"

DIRECTOR_JAVA = {"PLXRenderPassInfo": _PASSINFO_JAVA, "PLXSceneEntity": _ENTITY_JAVA}
