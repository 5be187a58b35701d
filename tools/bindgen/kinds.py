"""The kinds the binding table's rows name, each a row of a table and the
function that writes its code: field kinds (FIELD_KINDS: the CLASS_NAME_set
and CLASS_NAME_get natives of a fields row), parameter kinds (PARAM_KINDS:
a parameter's JNI and Java types, its conversion in and out, its default)
and result kinds (RESULT_KINDS: how a fn row's result reaches Java)."""

import re
from functools import partial

from common import CHECKED_HANDLES, PRIMS, RESULTS, TableError, custom, lends


ARRAY_FIELD_RE = re.compile(r"^(float|double|uint)\[(\d+)\]$")
FIELD_PRIMS = {
    # kind: (JNI type, Java type, getter expression, setter expression)
    "float": ("jfloat", "float", "{f}", "j_value"),
    "double": ("jdouble", "double", "{f}", "j_value"),
    "int": ("jint", "int", "{f}", "j_value"),
    "short": ("jshort", "short", "{f}", "j_value"),
    "bool": ("jboolean", "boolean", "{f} ? 1 : 0", "j_value != 0"),
    "uint32": ("jint", "int", "static_cast<jint>({f})", "static_cast<uint32_t>(j_value)"),
    "uint": ("jlong", "long", "static_cast<jlong>(static_cast<uint32_t>({f}))", "static_cast<uint32_t>(j_value)"),
    "llong": ("jlong", "long", "{f}", "j_value"),
    "uchar": ("jshort", "short", "static_cast<jshort>({f})", "static_cast<unsigned char>(j_value & 0xFF)"),
}


class FieldContext:
    """One field of one class: what every field emitter needs to write its
    CLASS_NAME_set and CLASS_NAME_get natives."""

    def __init__(self, table, section, cls, fname):
        self.table, self.section, self.cls, self.fname = table, section, cls, fname
        self.cxx = table.cxx_type(cls)
        self.field = "p->" + fname

    @staticmethod
    def value_address(cxx, text):
        """The setters' value address j_value taken as `v`; 0 raises the null
        object text `text` before anything is written."""
        return ("    %s* v = mvrbind::FromHandle<%s>(j_value);\n"
                "    if (!v) {\n"
                "        mvrbind::RaiseNullObject(jenv, \"%s\");\n"
                "        return;\n"
                "    }\n") % (cxx, cxx, text)

    def setter(self, jni, java, body, before=""):
        """CLASS_NAME_set(self pair, value...): `before` runs first (value
        conversions), then the owner is looked up and checked writable; `body`
        runs with p (which may be null: a null owner changes nothing)."""
        head = ("    %s* p = mvrbind::FromHandle<%s>(j_self);\n"
                "    if (p && !mvrbind::CheckWritable(jenv, &p->%s, sizeof p->%s)) return;\n") % (
            self.cxx, self.cxx, self.fname, self.fname)
        custom(self.table, self.section, "%s_%s_set" % (self.cls, self.fname),
               ["jlong j_self", "jobject"] + jni, ["long self", "%s self_" % self.cls] + java,
               "void", "void", before + head + body)

    def getter(self, jni_result, java_result, body):
        """CLASS_NAME_get(self pair): a null owner raises its null object
        text; `body` runs with a valid p and returns the value."""
        zero = "0" if jni_result in ("jfloat", "jdouble", "jint", "jshort", "jlong", "jboolean") else "nullptr"
        head = ("    %s* p = mvrbind::FromHandle<%s>(j_self);\n"
                "    if (!p) {\n"
                "        mvrbind::RaiseNullObject(jenv, \"%s\");\n"
                "        return %s;\n"
                "    }\n") % (self.cxx, self.cxx, self.cls, zero)
        custom(self.table, self.section, "%s_%s_get" % (self.cls, self.fname),
               ["jlong j_self", "jobject"], ["long self", "%s self_" % self.cls],
               jni_result, java_result, head + body)


def field_array(ctx, m):
    # float[N], double[N], uint[N]: a Java array of exactly N elements both ways.
    base, n = m.group(1), int(m.group(2))
    jarr, jtype, fin, fout = {
        "float": ("jfloatArray", "float[]", "FloatArrayIn", "FloatArrayOut"),
        "double": ("jdoubleArray", "double[]", "DoubleArrayIn", "DoubleArrayOut"),
        "uint": ("jlongArray", "long[]", "UIntArrayIn", "UIntArrayOut"),
    }[base]
    ctx.setter(["%s j_value" % jarr], ["%s value" % jtype],
               "    mvrbind::%s(jenv, j_value, p ? p->%s : nullptr, %d);\n" % (fin, ctx.fname, n))
    ctx.getter(jarr, jtype, "    return mvrbind::%s(jenv, %s, %d);\n" % (fout, ctx.field, n))


def field_prim(ctx, m):
    # A primitive by value (FIELD_PRIMS).
    jt, jv, get, setx = FIELD_PRIMS[m.group(0)]
    ctx.setter(["%s j_value" % jt], ["%s value" % jv], "    if (p) %s = %s;\n" % (ctx.field, setx))
    ctx.getter(jt, jv, "    return %s;\n" % get.format(f=ctx.field))


def field_class(ctx, m):
    # An embedded exposed class: borrowed on reading, copied on writing.
    vcls = m.group(1)
    vcxx = ctx.table.cxx_type(vcls)
    lends(ctx.table, vcls, "%s_%s_get" % (ctx.cls, ctx.fname))
    ctx.setter(["jlong j_value", "jobject"], ["long value", "%s value_" % vcls],
               "    if (p) %s = *v;\n" % ctx.field, before=ctx.value_address(vcxx, vcls))
    ctx.getter("jlong", "long", "    return mvrbind::ToHandle(&%s);\n" % ctx.field)


def field_enum(ctx, m):
    # An enumeration as its int value, stored unchecked.
    et = m.group(1)
    ctx.setter(["jint j_value"], ["int value"], "    if (p) %s = static_cast<%s>(j_value);\n" % (ctx.field, et))
    ctx.getter("jint", "int", "    return static_cast<jint>(%s);\n" % ctx.field)


def field_optr(ctx, m):
    # A pointer to a type without a proxy: the bare address both ways.
    ot = m.group(1)
    ctx.setter(["jlong j_value"], ["long value"],
               "    if (p) %s = mvrbind::FromHandle<%s>(j_value);\n" % (ctx.field, ot))
    ctx.getter("jlong", "long", "    return mvrbind::ToHandle(%s);\n" % ctx.field)


def field_ptr(ctx, m):
    # A pointer to an exposed class, not owned: the getter gives the address
    # it holds (borrowed), the setter stores the address of the given object
    # pair; 0 stores null.
    vcls = m.group(1)
    vcxx = ctx.table.cxx_type(vcls)
    before = ""
    if vcls in CHECKED_HANDLES:
        # Stored for the library to use: the handle is checked first.
        before = ("    %s* v = mvrbind::FromHandle<%s>(j_value);\n"
                  "    if (v && !%s(jenv, v)) return;\n") % (vcxx, vcxx, CHECKED_HANDLES[vcls])
    ctx.setter(["jlong j_value", "jobject"], ["long value", "%s value_" % vcls],
               "    if (p) %s = mvrbind::FromHandle<%s>(j_value);\n" % (ctx.field, vcxx), before)
    ctx.getter("jlong", "long", "    return mvrbind::ToHandle(%s);\n" % ctx.field)


def field_opaque(ctx, m):
    # A type without a proxy held by value: read as a heap copy owned by
    # Java, written from an address that must not be 0.
    ot = m.group(1)
    ctx.setter(["jlong j_value"], ["long value"], "    if (p) %s = *v;\n" % ctx.field,
               before=ctx.value_address(ot, ot))
    ctx.getter("jlong", "long", "    return mvrbind::ToHandle(new %s(%s));\n" % (ot, ctx.field))


def field_str(ctx, m):
    # std::string, copied both ways.
    ctx.setter(["jstring j_value"], ["String value"], "    if (p) %s = v;\n" % ctx.field,
               before="    std::string v;\n    if (!mvrbind::StringIn(jenv, j_value, v)) return;\n")
    ctx.getter("jstring", "String", "    return mvrbind::StringOut(jenv, %s);\n" % ctx.field)


def field_wstr(ctx, m):
    # std::wstring, copied both ways: one wide character per UTF-16 unit, so
    # a surrogate pair stays two characters and comes back unchanged.
    ctx.setter(["jstring j_value"], ["String value"], "    if (p) %s = v;\n" % ctx.field,
               before="    std::wstring v;\n    if (!mvrbind::WStringIn(jenv, j_value, v)) return;\n")
    ctx.getter("jstring", "String", "    return mvrbind::WStringOut(jenv, %s);\n" % ctx.field)


def field_chars(ctx, m):
    # char[N]: copied in cut to N - 1 bytes and terminated, read up to the
    # terminator.
    n = int(m.group(1))
    ctx.setter(["jstring j_value"], ["String value"],
               "    mvrbind::CharArrayIn(jenv, j_value, p ? p->%s : nullptr, %d);\n" % (ctx.fname, n))
    ctx.getter("jstring", "String", "    return mvrbind::CharArrayOut(jenv, %s, %d);\n" % (ctx.field, n))


def field_view(ctx, m):
    # A member viewed as another type's proxy (two floats as an MVRVector2):
    # the getter lends the member's address as that proxy, the setter copies
    # sizeof the proxy type from an object pair. The view must lie inside
    # the record.
    vcls = m.group(1)
    vcxx = ctx.table.cxx_type(vcls)
    lends(ctx.table, vcls, "%s_%s_get" % (ctx.cls, ctx.fname))
    ctx.section["asserts"].append(
        "static_assert(offsetof(%s, %s) + sizeof(%s) <= sizeof(%s), \"%s::%s viewed as %s ends inside the record\");\n"
        % (ctx.cxx, ctx.fname, vcxx, ctx.cxx, ctx.cxx, ctx.fname, vcls))
    ctx.setter(["jlong j_value", "jobject"], ["long value", "%s value_" % vcls],
               "    if (p) std::memcpy(static_cast<void*>(&%s), v, sizeof(%s));\n" % (ctx.field, vcxx),
               before=ctx.value_address(vcxx, vcls))
    ctx.getter("jlong", "long", "    return mvrbind::ToHandle(reinterpret_cast<%s*>(&%s));\n" % (vcxx, ctx.field))


# Field kinds: the first pattern that matches the whole KIND writes the pair.
FIELD_KINDS = [
    (ARRAY_FIELD_RE, field_array),
    (re.compile(r"^(%s)$" % "|".join(FIELD_PRIMS)), field_prim),
    (re.compile(r"^class\((\w+)\)$"), field_class),
    (re.compile(r"^enum\(([\w:]+)\)$"), field_enum),
    (re.compile(r"^ptr\((\w+)\)$"), field_ptr),
    (re.compile(r"^optr\(([^)]+)\)$"), field_optr),
    (re.compile(r"^opaque\(([^)]+)\)$"), field_opaque),
    (re.compile(r"^str$"), field_str),
    (re.compile(r"^wstr$"), field_wstr),
    (re.compile(r"^char\[(\d+)\]$"), field_chars),
    (re.compile(r"^view\((\w+)\)$"), field_view),
]


# --- parameter kinds ----------------------------------------------------------------------

class BodyContext:
    """One generic native being written: the lines of its body, the way a
    failed conversion returns, and the arrays the parameter kinds leave to be
    pinned together after all conversions."""

    def __init__(self, native, table, result):
        self.native, self.table, self.result = native, table, result
        self.R = "" if result.jni == "void" else " jresult"
        self.fail = "return%s;" % self.R
        self.out = []
        self.pins = []  # (param, element C++ type)

    def emit(self, text):
        self.out.append(text)


def handle_type(ctx, p):
    """The C++ type an address parameter is read as. An array or function
    type (bool[6]) cannot be spelled with a trailing * or &: it is named once
    through an alias."""
    t = p.cxx
    if re.search(r"[\[(]", t):
        ctx.emit("    using a_%s = %s;" % (p.name, t))
        t = "a_" + p.name
    return t


def from_handle(ctx, p):
    # p_<name>, the address Java passed, read as its C++ type.
    t = handle_type(ctx, p)
    ctx.emit("    %s* p_%s = mvrbind::FromHandle<%s>(j_%s);" % (t, p.name, t, p.name))
    return t


def raise_if_null(ctx, p, raiser, text):
    # A null address raises `text` through mvrbind::<raiser> before anything is done.
    ctx.emit("    if (!p_%s) {\n        mvrbind::%s(jenv, \"%s\");\n        %s\n    }" % (p.name, raiser, text, ctx.fail))


def bind_reference(ctx, p, t, const=False, written=False):
    # A written object must not be a read-only constant (code 6); the action
    # sees the object itself under the parameter's name.
    if written:
        ctx.emit("    if (!mvrbind::CheckWritable(jenv, p_%s, sizeof(%s))) %s" % (p.name, t, ctx.fail))
    ctx.emit("    %s%s& %s = *p_%s;" % ("const " if const else "", t, p.name, p.name))


def param_object(ctx, p, written=False):
    # self, cself, val, oval: an object by address; null raises "Attempt to
    # dereference null T" (the runtime prefixes "Attempt to dereference null ").
    t = from_handle(ctx, p)
    raise_if_null(ctx, p, "RaiseNullObject", p.text or p.type)
    bind_reference(ctx, p, t, written=written)


def param_reference(ctx, p, const=False, written=False):
    # cref, ref, out and their opaque forms: null raises "T const & reference
    # is null" or "T & reference is null" (the runtime appends " reference is null").
    t = from_handle(ctx, p)
    raise_if_null(ctx, p, "RaiseNullReference", p.text or (p.type + (" const &" if const else " &")))
    bind_reference(ctx, p, t, const=const, written=written)


def param_pointer(ctx, p):
    # ptr, optr: the address as a pointer; 0 is null.
    t = handle_type(ctx, p)
    ctx.emit("    %s* %s = mvrbind::FromHandle<%s>(j_%s);" % (t, p.name, t, p.name))


def param_prim(ctx, p):
    # A primitive by value (PRIMS).
    _jt, _jv, ct, conv = PRIMS[p.kind]
    ctx.emit("    %s %s = %s;" % (ct, p.name, conv.format(j="j_" + p.name)))


def param_enum(ctx, p):
    # An enumeration from its int value, passed on unchecked.
    ctx.emit("    %s %s = static_cast<%s>(j_%s);" % (p.type, p.name, p.type, p.name))


def param_ull(ctx, p):
    # unsigned long long from a java.math.BigInteger (null: code 7).
    ctx.emit("    unsigned long long %s = 0;\n    if (!mvrbind::BigIntegerIn(jenv, j_%s, %s)) %s"
             % (p.name, p.name, p.name, ctx.fail))


def param_string(ctx, p):
    # std::string or std::wstring copied from a Java String (null: code 7).
    t, fn = ("std::string", "StringIn") if p.kind == "str" else ("std::wstring", "WStringIn")
    ctx.emit("    %s %s;\n    if (!mvrbind::%s(jenv, j_%s, %s)) %s" % (t, p.name, fn, p.name, p.name, ctx.fail))


def param_cstr(ctx, p):
    # const char* held for the call; null stays null.
    ctx.emit("    mvrbind::UTFChars h_%s;\n    if (!h_%s.Take(jenv, j_%s)) %s\n    const char* %s = h_%s.Get();"
             % (p.name, p.name, p.name, ctx.fail, p.name, p.name))


def param_output(ctx, p):
    # int& / short& through element 0 of a Java array of at least one
    # element; written back after the action (param_write_back).
    holder, ct = ("ShortOutput", "short") if p.kind == "shortout" else ("IntOutput", "int")
    ctx.emit("    mvrbind::%s o_%s;\n    if (!o_%s.Check(jenv, j_%s)) %s\n    %s& %s = o_%s.Value();"
             % (holder, p.name, p.name, p.name, ctx.fail, ct, p.name, p.name))


def param_inout(ctx, p):
    # Read and written back: the action sees element 0 as it is.
    param_output(ctx, p)
    ctx.emit("    o_%s.ReadIn(jenv);" % p.name)


def param_write_back(ctx, p):
    ctx.emit("    o_%s.WriteBack(jenv);" % p.name)


def param_buffer(ctx, p):
    # void* of a direct java.nio.Buffer (null, or a buffer that is not direct, gives null).
    ctx.emit("    void* %s = j_%s ? jenv->GetDirectBufferAddress(j_%s) : nullptr;" % (p.name, p.name, p.name))


def param_checked_buffer(ctx, p):
    # A direct buffer that must hold the bytes the action reads (p.type: an
    # expression over the earlier parameters; negative for sizes that cannot
    # be met). Null, a buffer that is not direct, a short buffer or an
    # impossible size are refused here.
    ctx.emit("    void* %s = nullptr;\n    if (!mvrbind::DirectBufferIn(jenv, j_%s, static_cast<long long>(%s), %s)) %s"
             % (p.name, p.name, p.type, p.name, ctx.fail))


def param_jobject(ctx, p):
    # The Java object itself.
    ctx.emit("    jobject %s = j_%s;" % (p.name, p.name))


def param_pinned(ctx, p):
    # float[] / int[] pinned for the call with the other arrays (emit_pins);
    # p.type is the number of elements the action touches.
    ct = "float" if p.kind == "farr" else "int"
    ctx.emit("    %s* %s = nullptr;" % (ct, p.name))
    ctx.pins.append((p, ct))


# Default-argument forms: how a parameter that a shortened form leaves out
# takes its declared default.

def default_prim(p):
    return "    %s %s = %s;" % (PRIMS[p.kind][2], p.name, p.default)


def default_enum(p):
    return "    %s %s = static_cast<%s>(%s);" % (p.type, p.name, p.type, p.default)


def default_pointer(p):
    # A pointer takes its default as a pointer value (null is never bound to
    # a reference).
    return "    %s* %s = %s;" % (p.cxx, p.name, p.default)


def default_reference(p, const=False):
    return "    %s%s& %s = %s;" % ("const " if const else "", p.cxx, p.name, p.default)


class ParamKind:
    """One parameter kind: the kind word it matches; what its TYPE names
    (None: it takes none, TYPE_CXX: a C++ type or expression as written,
    TYPE_PROXY: a proxy class, whose C++ type the table gives); its JNI and
    Java parameters (templates over {j}, the JNI parameter, {name} and
    {type}); the code converting it in before the action and out after it;
    its default-argument form (None: a default is refused)."""

    def __init__(self, kind, type_, jni, java, convert_in, convert_out=None, default=None):
        self.kind, self.type, self.jni, self.java = kind, type_, jni, java
        self.convert_in, self.convert_out, self.default = convert_in, convert_out, default


TYPE_CXX, TYPE_PROXY = "cxx", "proxy"
# An exposed object crosses as its address and its proxy; an opaque one as its address.
OBJECT_JNI, OBJECT_JAVA = ("jlong {j}", "jobject"), ("long {name}", "{type} {name}_")
OPAQUE_JNI, OPAQUE_JAVA = ("jlong {j}",), ("long {name}",)

# Parameter kinds, one row each.
PARAM_KINDS = [
    ParamKind(kind, None, ("%s {j}" % jt,), ("%s {name}" % jv,), param_prim, default=default_prim)
    for kind, (jt, jv, _ct, _conv) in PRIMS.items()
] + [
    ParamKind("enum", TYPE_CXX, ("jint {j}",), ("int {name}",), param_enum, default=default_enum),
    ParamKind("ull", None, ("jobject {j}",), ("java.math.BigInteger {name}",), param_ull),
    ParamKind("str", None, ("jstring {j}",), ("String {name}",), param_string),
    ParamKind("wstr", None, ("jstring {j}",), ("String {name}",), param_string),
    ParamKind("cstr", None, ("jstring {j}",), ("String {name}",), param_cstr),
    ParamKind("intout", None, ("jintArray {j}",), ("int[] {name}",), param_output, param_write_back),
    ParamKind("shortout", None, ("jshortArray {j}",), ("short[] {name}",), param_output, param_write_back),
    ParamKind("intinout", None, ("jintArray {j}",), ("int[] {name}",), param_inout, param_write_back),
    ParamKind("buffer", None, ("jobject {j}",), ("java.nio.Buffer {name}",), param_buffer),
    ParamKind("dbuffer", TYPE_CXX, ("jobject {j}",), ("java.nio.Buffer {name}",), param_checked_buffer),
    ParamKind("jobj", TYPE_CXX, ("jobject {j}",), ("{type} {name}",), param_jobject),
    ParamKind("farr", TYPE_CXX, ("jfloatArray {j}",), ("float[] {name}",), param_pinned),
    ParamKind("iarr", TYPE_CXX, ("jintArray {j}",), ("int[] {name}",), param_pinned),
    ParamKind("self", TYPE_PROXY, OBJECT_JNI, OBJECT_JAVA, partial(param_object, written=True),
              default=default_reference),
    ParamKind("cself", TYPE_PROXY, OBJECT_JNI, OBJECT_JAVA, param_object, default=default_reference),
    ParamKind("val", TYPE_PROXY, OBJECT_JNI, OBJECT_JAVA, param_object, default=default_reference),
    ParamKind("cref", TYPE_PROXY, OBJECT_JNI, OBJECT_JAVA, partial(param_reference, const=True),
              default=partial(default_reference, const=True)),
    ParamKind("ref", TYPE_PROXY, OBJECT_JNI, OBJECT_JAVA, param_reference, default=default_reference),
    ParamKind("out", TYPE_PROXY, OBJECT_JNI, OBJECT_JAVA, partial(param_reference, written=True),
              default=default_reference),
    ParamKind("ptr", TYPE_PROXY, OBJECT_JNI, OBJECT_JAVA, param_pointer, default=default_pointer),
    ParamKind("oval", TYPE_CXX, OPAQUE_JNI, OPAQUE_JAVA, param_object, default=default_reference),
    ParamKind("ocref", TYPE_CXX, OPAQUE_JNI, OPAQUE_JAVA, partial(param_reference, const=True),
              default=partial(default_reference, const=True)),
    ParamKind("oref", TYPE_CXX, OPAQUE_JNI, OPAQUE_JAVA, param_reference, default=default_reference),
    ParamKind("oout", TYPE_CXX, OPAQUE_JNI, OPAQUE_JAVA, partial(param_reference, written=True),
              default=default_reference),
    ParamKind("optr", TYPE_CXX, OPAQUE_JNI, OPAQUE_JAVA, param_pointer, default=default_pointer),
]
PARAM_KIND = {row.kind: row for row in PARAM_KINDS}
assert len(PARAM_KIND) == len(PARAM_KINDS), "a parameter kind has two rows"


# --- result kinds ---------------------------------------------------------------------

class Result:
    """What a result kind gives a native: its JNI and Java result types, the
    C++ type of `result` (None: no result), the statement that stores the
    action's value ({action}) and the one that converts `result` to jresult."""

    def __init__(self, jni, java, cxx=None, store="{action};", convert_out=None):
        self.jni, self.java, self.cxx, self.store, self.convert_out = jni, java, cxx, store, convert_out


def result_void(table, m):
    return Result("void", "void")


def result_value(table, m):
    # A primitive or a string (RESULTS).
    jt, jv, ct, conv = RESULTS[m.group(1)]
    return Result(jt, jv, ct, "result = {action};", conv)


def result_address(cxx, store="result = {action};"):
    # An address Java holds as a long.
    return Result("jlong", "long", cxx + "*", store, "jresult = mvrbind::ToHandle(result);")


def result_reference(table, m):
    # ref(P): the address of the referenced object, borrowed.
    return result_address(table.cxx_type(m.group(1)), "result = mvrbind::Mutable(&({action}));")


def result_borrowed(table, m):
    # ptr(P): a borrowed address.
    return result_address(table.cxx_type(m.group(1)))


def handed_to_java(table, proxy, expr):
    """The conversion of an object Java comes to own: recorded as Java's
    ({own}: see result_kind), but for a record class (records rows)."""
    if proxy in table.records:
        return "jresult = mvrbind::ToHandle(%s);" % expr
    return "jresult = mvrbind::{own}(%s, \"%s\");" % (expr, proxy)


def result_new(table, m):
    # new(P): the address of an object the action made, owned by Java.
    return Result("jlong", "long", table.cxx_type(m.group(1)) + "*", "result = {action};",
                  handed_to_java(table, m.group(1), "result"))


def result_opaque_borrowed(table, m):
    # optr(T): a borrowed address of a type without a proxy.
    return result_address(m.group(1))


def result_heap_copy(cxx):
    # A copy of the action's value on the heap, owned by Java.
    return Result("jlong", "long", "std::optional<%s>" % cxx, "result.emplace({action});",
                  "jresult = mvrbind::ToHandle(new %s(*result));" % cxx)


def result_copy(table, m):
    # copy(P): a heap copy of the value, owned by Java.
    cxx = table.cxx_type(m.group(1))
    return Result("jlong", "long", "std::optional<%s>" % cxx, "result.emplace({action});",
                  handed_to_java(table, m.group(1), "new %s(*result)" % cxx))


def result_opaque_copy(table, m):
    return result_heap_copy(m.group(1))


# Result kinds: the first pattern that matches the whole RESULT gives it.
RESULT_KINDS = [
    (re.compile(r"^void$"), result_void),
    (re.compile(r"^(%s)$" % "|".join(RESULTS)), result_value),
    (re.compile(r"^ref\(([^)]*)\)$"), result_reference),
    (re.compile(r"^ptr\(([^)]*)\)$"), result_borrowed),
    (re.compile(r"^new\(([^)]*)\)$"), result_new),
    (re.compile(r"^copy\(([^)]*)\)$"), result_copy),
    (re.compile(r"^ocopy\(([^)]*)\)$"), result_opaque_copy),
    (re.compile(r"^optr\(([^)]*)\)$"), result_opaque_borrowed),
]


def result_kind(native, table):
    for pattern, make in RESULT_KINDS:
        m = pattern.match(native.result)
        if m:
            result = make(table, m)
            if result.convert_out:
                # What Java comes to own is recorded; a value native's record
                # is made on any thread.
                result.convert_out = result.convert_out.replace(
                    "{own}", "OwnValue" if native.context == "value" else "Own")
            return result
    raise TableError("%s: unknown result %r" % (native.name, native.result))
