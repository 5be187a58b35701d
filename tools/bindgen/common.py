"""What the binding generator's parts share: its error, the primitive
parameter and result kinds, the checks a native makes, the natives
themselves and the one entry through which every family adds its natives
to the table (custom). bindgen.py reads the table and writes the outputs;
kinds.py holds the tables of parameter, result and field kinds."""


class TableError(Exception):
    pass


# Primitive parameter kinds (their rows of PARAM_KINDS): (JNI type, Java type,
# C++ type, conversion of j_<name>).
PRIMS = {
    "float": ("jfloat", "float", "float", "{j}"),
    "double": ("jdouble", "double", "double", "{j}"),
    "int": ("jint", "int", "int", "{j}"),
    "short": ("jshort", "short", "short", "{j}"),
    "llong": ("jlong", "long", "long long", "{j}"),
    "bool": ("jboolean", "boolean", "bool", "{j} != 0"),
    "uchar": ("jshort", "short", "unsigned char", "static_cast<unsigned char>({j} & 0xFF)"),
    "char": ("jchar", "char", "char", "static_cast<char>({j} & 0xFF)"),
    "uint": ("jlong", "long", "unsigned int", "static_cast<unsigned int>({j})"),
}

# Value result kinds (result_value in RESULT_KINDS): (JNI type, Java type, C++
# type of `result`, conversion to jresult).
RESULTS = {
    "float": ("jfloat", "float", "float", "jresult = result;"),
    "double": ("jdouble", "double", "double", "jresult = result;"),
    "int": ("jint", "int", "int", "jresult = result;"),
    "short": ("jshort", "short", "short", "jresult = result;"),
    "llong": ("jlong", "long", "long long", "jresult = result;"),
    "bool": ("jboolean", "boolean", "bool", "jresult = result ? 1 : 0;"),
    "uchar": ("jshort", "short", "unsigned char", "jresult = static_cast<jshort>(result);"),
    "uint": ("jlong", "long", "unsigned int", "jresult = static_cast<jlong>(static_cast<uint32_t>(result));"),
    "ull": ("jobject", "java.math.BigInteger", "unsigned long long", "jresult = mvrbind::BigIntegerOut(jenv, result);"),
    "str": ("jstring", "String", "std::string", "jresult = mvrbind::StringOut(jenv, result);"),
    "cstr": ("jstring", "String", "const char*", "jresult = mvrbind::CStringOut(jenv, result);"),
    "wstr": ("jstring", "String", "std::wstring", "jresult = mvrbind::WStringOut(jenv, result);"),
}

# The check of the "context" rows: the thread (and for engine natives a running
# engine). A generic native makes it once its arguments are converted, so
# that a null reference, value, string or array raises its own exception
# before anything else of the call happens, and before anything is pinned.
CONTEXTS = {"value": None, "object": "Object", "engine": "Engine"}

# Objects handed to the library that must be live objects of the running
# engine or Java's own, usable on the current GL context: the check raises a
# RuntimeException and the native does nothing else (a texture of an engine
# session that has ended, or one made on a GL context that is gone).
CHECKED_HANDLES = {"MVRTexture": "mvrbind::CheckTextureHandle"}

# References: a null one raises its text followed by this suffix.
REFERENCE_KINDS = {"cref", "ref", "out", "ocref", "oref", "oout"}
NULL_REFERENCE_SUFFIX = " reference is null"


class Native:
    def __init__(self, name, params, result, guard, action, section):
        self.name = name
        self.params = params
        self.result = result
        self.guard = guard
        self.action = action
        self.section = section
        self.bound = {}  # parameters dropped in a default-argument form: name -> default
        self.body = None  # a hand-made body (families), replacing the generic one
        self.deleter = None  # delete_ natives: (class, C++ statement freeing pObject, handle parameter)
        self.jni_params = None
        self.java_params = None
        self.jni_result = None
        self.java_result = None


def lends(table, cls, native):
    # An address of a cls is handed out borrowed by the native.
    table.borrowed.setdefault(cls, native)


def add(table, section, native):
    native.context = section.get("context", "value")
    section["natives"].append(native)
    table.order.append(native)


def custom(table, section, name, jni_params, java_params, jni_result, java_result, body):
    nat = Native(name, [], None, "none", None, section)
    nat.jni_params = jni_params
    nat.java_params = java_params
    nat.jni_result = jni_result
    nat.java_result = java_result
    nat.body = body
    add(table, section, nat)
