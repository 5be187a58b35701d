#!/usr/bin/env python3
"""Generates the Java binding from binding/natives.table.

Outputs (all into the build tree):
  <cpp-dir>/natives_<section>.cpp   the extern "C" natives of each section
  <java-dir>/com/plexaro/quantoplot/interop/Plexaro3DNativeJNI.java
  <java-dir>/com/plexaro/quantoplot/interop/<Proxy>.java   minimal proxies
                                    (an address holder each), so that javac
                                    can compile the native declarations
  <exports>                         the expected exported symbol names

The table format is described at the top of binding/natives.table.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from directors import DIRECTOR_CALLBACKS, DIRECTOR_JAVA  # noqa: E402

PACKAGE = "com.plexaro.quantoplot.interop"
JNI_CLASS = "Plexaro3DNativeJNI"
SYMBOL_PREFIX = "Java_com_plexaro_quantoplot_interop_Plexaro3DNativeJNI_"
HEADER = "com_plexaro_quantoplot_interop_Plexaro3DNativeJNI.h"


def set_java_class(qualified):
    """The class that declares the natives (the binding's own by default)."""
    global PACKAGE, JNI_CLASS, SYMBOL_PREFIX, HEADER
    PACKAGE, _, JNI_CLASS = qualified.rpartition(".")
    flat = qualified.replace("_", "_1").replace(".", "_")
    SYMBOL_PREFIX = "Java_%s_" % flat
    HEADER = "%s.h" % flat


class TableError(Exception):
    pass


# Primitive parameter kinds: (JNI type, Java type, C++ type, conversion of j_<name>).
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

# Result kinds: (JNI type, Java type, C++ type of `result`, conversion to jresult).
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

# Enumerations whose values from Java are checked before the native does
# anything: the runtime function refuses a value outside the enumeration.
CHECKED_ENUMS = {"eMVRRenderPassType": "mvrbind::CheckRenderPassType",
                 "eMVRShaderConstantType": "mvrbind::CheckShaderConstantType",
                 "eMVRTextureFormat": "mvrbind::CheckTextureFormat",
                 "eMVRFontStyle": "mvrbind::CheckFontStyle"}

# Objects handed to the library that must be live objects of the running
# engine or Java's own: the check raises a RuntimeException and the native
# does nothing else (a texture of an engine session that has ended).
CHECKED_HANDLES = {"MVRTexture": "mvrbind::CheckTextureHandle"}

# The check a native makes before anything else (the "context" rows).
CONTEXTS = {"value": None, "object": "Object", "engine": "Engine"}

OBJECT_KINDS = {"self", "cself", "cref", "ref", "out", "val", "ptr"}
OPAQUE_KINDS = {"ocref", "oref", "oout", "oval", "optr"}


def mangle(name):
    return name.replace("_", "_1")


def split_top(text, sep):
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch in "(<[":
            depth += 1
        elif ch in ")>]":
            depth -= 1
        if ch == sep and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    if cur.strip():
        parts.append(cur)
    return [p.strip() for p in parts]


def columns(text):
    # Columns are separated by "|" with white space on both sides, so that
    # "||" inside an action stays whole.
    return [c.strip() for c in re.split(r"\s\|(?=\s)", " " + text + " ")]


PARAM_RE = re.compile(r'^(\w+)(?:\(([^"]*?)\))?\s+(\w+)(?:\s+"([^"]*)")?(?:\s*=\s*(.+))?$')


# Names the generated code uses itself, and Java's reserved words.
RESERVED = {"jenv", "jcls", "jresult", "result", "pins"} | set(
    "abstract assert boolean break byte case catch char class const continue default do double else enum extends "
    "final finally float for goto if implements import instanceof int interface long native new package private "
    "protected public return short static strictfp super switch synchronized this throw throws transient try void "
    "volatile while true false null".split())


class Param:
    def __init__(self, text, table):
        m = PARAM_RE.match(text)
        if not m:
            raise TableError("bad parameter: %r" % text)
        self.kind, self.type, self.name, self.text, self.default = m.groups()
        if self.name in RESERVED or re.match(r"^[jpoha]_", self.name):
            raise TableError("parameter name %r is taken by the generated code or by Java" % self.name)
        if self.kind in OBJECT_KINDS or self.kind in OPAQUE_KINDS or self.kind in ("farr", "iarr", "jobj", "dbuffer"):
            if self.type is None:
                raise TableError("parameter %r needs a type" % text)
        elif self.kind not in PRIMS and self.kind not in ("ull", "str", "cstr", "wstr", "intout", "shortout", "intinout",
                                                        "buffer", "enum"):
            raise TableError("unknown parameter kind %r" % self.kind)
        if self.kind in OBJECT_KINDS:
            self.proxy = self.type
            self.cxx = table.cxx_type(self.type)
        elif self.kind in OPAQUE_KINDS:
            self.cxx = self.type
        elif self.kind == "enum":
            self.cxx = self.type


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
        self.deleter = None  # delete_ natives: (class, C++ statement freeing p, handle parameter)
        self.jni_params = None
        self.java_params = None
        self.jni_result = None
        self.java_result = None


class Table:
    def __init__(self):
        self.sections = []  # (name, includes, natives, constants)
        self.proxies = {}  # Java class -> C++ type
        self.order = []  # every native in table order (before numbering)
        self.directors = []  # director base classes (their proxies and callbacks are fixed Java)
        self.upcasts = {}  # derived proxy -> base proxy (the upcast rows)

    def cxx_type(self, proxy):
        if proxy not in self.proxies:
            raise TableError("%s is not declared as a proxy" % proxy)
        return self.proxies[proxy]


# --- reading the table ----------------------------------------------------------

def read_table(path):
    table = Table()
    read_rows(table, path, [None])
    check_section_counts(table)
    number_overloads(table)
    return table


def read_rows(table, path, current):
    """Reads the rows of one table file; a `table FILE` row reads another
    file (relative to this one) in its place. current[0] is the open section."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    lineno = 0
    pending = ""
    for raw in lines:
        lineno += 1
        line = raw.split(" #")[0].rstrip() if not raw.lstrip().startswith("#") else ""
        if line.endswith("\\"):
            pending += line[:-1] + " "
            continue
        line = (pending + line).strip()
        pending = ""
        if not line:
            continue
        try:
            word, _, rest = line.partition(" ")
            rest = rest.strip()
            if word == "table":
                # The included file opens sections of its own; the rows after
                # it go on in the section that was open here.
                here = current[0]
                read_rows(table, os.path.join(os.path.dirname(path), rest), current)
                current[0] = here
                continue
            if word == "section":
                cols = columns(rest)
                if len(cols) != 2 or not re.match(r"^\w+$", cols[0]) or not re.match(r"^\d+$", cols[1]):
                    raise TableError("a section row is: section NAME | COUNT")
                if any(s["name"] == cols[0] for s in table.sections):
                    raise TableError("section %s twice" % cols[0])
                current[0] = {"name": cols[0], "includes": [], "natives": [], "constants": [], "asserts": [],
                              "count": int(cols[1]), "where": "%s:%d" % (path, lineno)}
                table.sections.append(current[0])
                continue
            section = current[0]
            if section is None:
                raise TableError("a row before the first section")
            read_row(table, section, word, rest)
        except TableError as e:
            raise TableError("%s:%d: %s" % (path, lineno, e))


def check_section_counts(table):
    # Each section states how many natives it yields, so that a forgotten,
    # doubled or stray row fails the build instead of passing unseen.
    for section in table.sections:
        n = len(section["natives"])
        if n != section["count"]:
            raise TableError("%s: section %s yields %d natives, its row says %d"
                             % (section["where"], section["name"], n, section["count"]))


def read_row(table, section, word, rest):
    if word == "include":
        section["includes"].append(rest)
    elif word == "proxy":
        for item in split_top(rest, " "):
            if not item:
                continue
            java, _, cxx = item.partition("=")
            table.proxies[java] = cxx or java
    elif word == "fn":
        cols = columns(rest)
        if len(cols) != 5:
            raise TableError("fn needs 5 columns: name | params | result | guard | action")
        name, params, result, guard, action = cols
        if guard not in ("guard", "none", "index"):
            raise TableError("guard must be guard, none or index")
        plist = [Param(p, table) for p in split_top(params, ",")] if params else []
        add_with_defaults(table, section, name, plist, result, guard, action)
    elif word == "dtor":
        for cls in rest.split():
            array = cls.endswith("[]")
            cls = cls[:-2] if array else cls
            add_dtor(table, section, cls, array)
    elif word == "fields":
        cls, kind, names = columns(rest)
        for fname in names.split():
            add_field(table, section, cls, kind, fname)
    elif word == "statics":
        cls, names = columns(rest)
        for sname in names.split():
            add_static(table, section, cls, sname)
    elif word == "static":
        cls, kind, names = columns(rest)
        for sname in names.split():
            add_static_value(table, section, cls, kind, sname)
    elif word == "global":
        gname, kind = columns(rest)
        add_global(table, section, gname, kind)
    elif word == "container":
        cls, elem = columns(rest)
        add_container(table, section, cls, elem)
    elif word == "director":
        for cls in rest.split():
            if cls not in DIRECTOR_JAVA:
                raise TableError("no director class %s" % cls)
            table.proxies.setdefault(cls, cls)
            table.directors.append(cls)
    elif word == "upcast":
        derived, base = columns(rest)
        table.upcasts[derived] = base
        add_upcast(table, section, derived, base)
    elif word == "context":
        if rest not in CONTEXTS:
            raise TableError("context must be one of %s" % ", ".join(sorted(CONTEXTS)))
        section["context"] = rest
    else:
        raise TableError("unknown row %r" % word)


def add(table, section, native):
    native.context = section.get("context", "value")
    section["natives"].append(native)
    table.order.append(native)


def add_with_defaults(table, section, name, params, result, guard, action):
    add(table, section, Native(name, params, result, guard, action, section))
    # Shortened forms: drop trailing parameters that have defaults, one by one.
    n = len(params)
    while n > 0 and params[n - 1].default is not None:
        n -= 1
        shorter = Native(name, params[:n], result, guard, action, section)
        shorter.bound = {p.name: p for p in params[n:]}
        add(table, section, shorter)


SWIG_RE = re.compile(r"^(\w+?)__SWIG_(\d+)$")


def number_overloads(table):
    """Rows with one name are overloads numbered NAME__SWIG_0, _1, ... in
    table order. A row written with its number (NAME__SWIG_k) keeps that
    name and counts as one of NAME's overloads: its place among them must
    give k, so that a number written out never disagrees with the order."""
    family = {}
    for nat in table.order:
        m = SWIG_RE.match(nat.name)
        base = m.group(1) if m else nat.name
        family.setdefault(base, []).append((nat, int(m.group(2)) if m else None))
    names = set()
    for base, members in family.items():
        for k, (nat, written) in enumerate(members):
            if written is not None:
                if written != k:
                    raise TableError("%s is overload %d of %s in table order" % (nat.name, k, base))
                nat.java_name = nat.name
            elif len(members) > 1:
                nat.java_name = "%s__SWIG_%d" % (base, k)
            else:
                nat.java_name = base
            if nat.java_name in names:
                raise TableError("native %s twice" % nat.java_name)
            names.add(nat.java_name)


# --- families ---------------------------------------------------------------------

def custom(table, section, name, jni_params, java_params, jni_result, java_result, body):
    nat = Native(name, [], None, "none", None, section)
    nat.jni_params = jni_params
    nat.java_params = java_params
    nat.jni_result = jni_result
    nat.java_result = java_result
    nat.body = body
    add(table, section, nat)


def add_dtor(table, section, cls, array):
    cxx = table.cxx_type(cls)
    if array:
        free = "%s* a = static_cast<%s*>(pObject); mvrbind::UnregisterArray(a); delete[] a;" % (cxx, cxx)
    else:
        free = "delete static_cast<%s*>(pObject);" % cxx
    custom(table, section, "delete_" + cls, ["jlong j_self"], ["long self"], "void", "void", None)
    section["natives"][-1].deleter = (cls, free, "j_self")


def deleted_classes(table, cls):
    """The proxy classes a delete_ of cls frees: cls and every class whose
    upcast rows lead to it."""
    out = [cls]
    for derived in sorted(table.upcasts):
        base = table.upcasts[derived]
        seen = set()
        while base and base not in seen:
            if base == cls:
                out.append(derived)
                break
            seen.add(base)
            base = table.upcasts.get(base)
    return out


def delete_body(native, table):
    """Every delete_ native goes through the binding's record of what Java
    owns (binding/runtime/JavaOwnership.h): refused for a borrowed address or
    one a holder still uses, queued when it comes from another thread."""
    cls, free, handle = native.deleter
    classes = ", ".join('"%s"' % c for c in deleted_classes(table, cls))
    any_thread = "true" if native.context == "value" else "false"
    return ("    static const char* const kClasses[] = {%s, nullptr};\n"
            "    static const mvrbind::JavaDelete kDelete = {\n"
            "        \"%s\", kClasses, %s, [](void* pObject) { %s }};\n"
            "    mvrbind::DeleteFromJava(jenv, %s, kDelete);\n") % (classes, native.java_name, any_thread, free, handle)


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
    ctx.setter(["jlong j_value", "jobject"], ["long value", "%s value_" % vcls],
               "    if (p) %s = *v;\n" % ctx.field, before=ctx.value_address(vcxx, vcls))
    ctx.getter("jlong", "long", "    return mvrbind::ToHandle(&%s);\n" % ctx.field)


def field_enum(ctx, m):
    # An enumeration as its int value; a checked one (CHECKED_ENUMS) refuses
    # a value outside it before anything is written.
    et = m.group(1)
    check = ("    if (!%s(jenv, j_value)) return;\n" % CHECKED_ENUMS[et]) if et in CHECKED_ENUMS else ""
    ctx.setter(["jint j_value"], ["int value"], "    if (p) %s = static_cast<%s>(j_value);\n" % (ctx.field, et),
               before=check)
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


def add_field(table, section, cls, kind, fname):
    ctx = FieldContext(table, section, cls, fname)
    for pattern, emit in FIELD_KINDS:
        m = pattern.match(kind)
        if m:
            emit(ctx, m)
            return
    raise TableError("unknown field kind %r" % kind)


def add_static(table, section, cls, sname):
    cxx = table.cxx_type(cls)
    custom(table, section, "%s_%s_get" % (cls, sname), [], [], "jlong", "long",
           "    return mvrbind::ToHandle(&%s::%s);\n" % (cxx, sname))
    section["constants"].append(("%s::%s" % (cxx, sname), cxx))


def add_static_value(table, section, cls, kind, sname):
    # A writable static member of a primitive kind: CLASS_NAME_set stores the
    # converted value into the static itself, CLASS_NAME_get reads it; no
    # object, no guard.
    if kind not in FIELD_PRIMS:
        raise TableError("static values: %r is not a primitive field kind" % kind)
    jt, jv, get, setx = FIELD_PRIMS[kind]
    member = "%s::%s" % (table.cxx_type(cls), sname)
    custom(table, section, "%s_%s_set" % (cls, sname), ["%s j_value" % jt], ["%s value" % jv], "void", "void",
           "    %s = %s;\n" % (member, setx))
    custom(table, section, "%s_%s_get" % (cls, sname), [], [], jt, jv,
           "    return %s;\n" % get.format(f=member))


def add_global(table, section, gname, kind):
    m = ARRAY_FIELD_RE.match(kind)
    if not m or m.group(1) != "uint":
        raise TableError("globals: only uint[N] arrays are bound")
    n = int(m.group(2))
    custom(table, section, gname + "_set", ["jlongArray j_value"], ["long[] value"], "void", "void",
           "    mvrbind::UIntArrayIn(jenv, j_value, %s, %d);\n" % (gname, n))
    custom(table, section, gname + "_get", [], [], "jlongArray", "long[]",
           "    return mvrbind::UIntArrayOut(jenv, %s, %d);\n" % (gname, n))


CONTAINER_ELEMS = {"int": "int", "uint": "unsigned int", "ull": "unsigned long long", "double": "double",
                   "float": "float", "str": "std::string", "wstr": "std::wstring"}


def add_container(table, section, cls, elem):
    if elem not in CONTAINER_ELEMS:
        raise TableError("unknown container element %r" % elem)
    cxx = "std::vector<%s>" % CONTAINER_ELEMS[elem]
    table.proxies[cls] = cxx
    P = lambda s: Param(s, table)
    rows = [
        ("new_" + cls, [], "new(%s)" % cls, "guard", "new %s()" % cxx),
        ("new_" + cls, [P("uint n")], "new(%s)" % cls, "guard", "new %s(n)" % cxx),
        (cls + "_size", [P("cself(%s) v" % cls)], "uint", "none", "static_cast<unsigned int>(v.size())"),
        (cls + "_capacity", [P("cself(%s) v" % cls)], "uint", "none", "static_cast<unsigned int>(v.capacity())"),
        (cls + "_reserve", [P("self(%s) v" % cls), P("uint n")], "void", "guard", "v.reserve(n)"),
        (cls + "_isEmpty", [P("cself(%s) v" % cls)], "bool", "none", "v.empty()"),
        (cls + "_clear", [P("self(%s) v" % cls)], "void", "none", "v.clear()"),
        (cls + "_add", [P("self(%s) v" % cls), P("%s x" % elem)], "void", "guard", "v.push_back(x)"),
        (cls + "_get", [P("cself(%s) v" % cls), P("int i")], elem, "index", "mvrbind::CheckedAt(v, i)"),
        (cls + "_set", [P("self(%s) v" % cls), P("int i"), P("%s x" % elem)], "void", "index",
         "mvrbind::CheckedAt(v, i) = x"),
    ]
    for name, params, result, guard, action in rows:
        add(table, section, Native(name, params, result, guard, action, section))
    add_dtor(table, section, cls, False)


def add_upcast(table, section, derived, base):
    custom(table, section, derived + "_SWIGUpcast", ["jlong j_self"], ["long self"], "jlong", "long",
           "    // single inheritance at offset 0: the %s part starts at the same address\n"
           "    return j_self;\n" % base)


# --- code for one generic native ------------------------------------------------------

def result_info(native, table):
    r = native.result
    if r == "void":
        return ("void", "void", None, None)
    if r in RESULTS:
        jt, jv, ct, conv = RESULTS[r]
        return (jt, jv, ct, conv)
    m = re.match(r"^(ref|ptr|new|copy|ocopy|optr)\(([^)]*)\)$", r)
    if not m:
        raise TableError("%s: unknown result %r" % (native.name, r))
    kind, t = m.groups()
    cxx = t if kind in ("ocopy", "optr") else table.cxx_type(t)
    own = "OwnValue" if native.context == "value" else "Own"
    if kind == "new":
        return ("jlong", "long", cxx + "*", "jresult = mvrbind::%s(result, \"%s\");" % (own, t))
    if kind in ("ref", "ptr", "optr"):
        return ("jlong", "long", cxx + "*", "jresult = mvrbind::ToHandle(result);")
    if kind == "copy":
        return ("jlong", "long", "std::optional<%s>" % cxx,
                "jresult = mvrbind::%s(new %s(*result), \"%s\");" % (own, cxx, t))
    return ("jlong", "long", "std::optional<%s>" % cxx, "jresult = mvrbind::ToHandle(new %s(*result));" % cxx)


def generic_body(native, table):
    jres, jvres, cres, conv = result_info(native, table)
    R = "" if jres == "void" else " jresult"
    out = []
    jni, java = [], []
    pins = []  # (param, slot)
    outputs = []
    for p in native.params:
        j = "j_" + p.name
        fail = "return%s;" % R
        k = p.kind
        if k in OBJECT_KINDS:
            jni += ["jlong %s" % j, "jobject"]
            java += ["long %s" % p.name, "%s %s_" % (p.proxy, p.name)]
        elif k in OPAQUE_KINDS:
            jni.append("jlong %s" % j)
            java.append("long %s" % p.name)
        if k in OBJECT_KINDS or k in OPAQUE_KINDS:
            t = p.cxx
            if re.search(r"[\[(]", t):
                # An array or function type (bool[6]) cannot be spelled with a
                # trailing * or &: it is named once through an alias.
                out.append("    using a_%s = %s;" % (p.name, t))
                t = "a_" + p.name
            if k in ("ptr", "optr"):
                out.append("    %s* %s = mvrbind::FromHandle<%s>(%s);" % (t, p.name, t, j))
                if k == "ptr" and p.proxy in CHECKED_HANDLES:
                    out.append("    if (%s && !%s(jenv, %s)) %s" % (p.name, CHECKED_HANDLES[p.proxy], p.name, fail))
                continue
            out.append("    %s* p_%s = mvrbind::FromHandle<%s>(%s);" % (t, p.name, t, j))
            if k in ("self", "cself"):
                out.append("    if (!p_%s) {\n        mvrbind::RaiseNullObject(jenv, \"%s\");\n        %s\n    }"
                           % (p.name, p.text or p.proxy, fail))
            elif k in ("val", "oval"):
                out.append("    if (!p_%s) {\n        mvrbind::RaiseNullObject(jenv, \"%s\");\n        %s\n    }"
                           % (p.name, p.text or p.type, fail))
            else:
                text = p.text or (p.type + (" const &" if k in ("cref", "ocref") else " &"))
                out.append("    if (!p_%s) {\n        mvrbind::RaiseNullReference(jenv, \"%s\");\n        %s\n    }"
                           % (p.name, text, fail))
            if k in ("self", "out", "oout"):
                out.append("    if (!mvrbind::CheckWritable(jenv, p_%s, sizeof(%s))) %s" % (p.name, t, fail))
            if k in ("cref", "ref", "val") and p.proxy in CHECKED_HANDLES:
                out.append("    if (!%s(jenv, p_%s)) %s" % (CHECKED_HANDLES[p.proxy], p.name, fail))
            const = "const " if k in ("cref", "ocref") else ""
            out.append("    %s%s& %s = *p_%s;" % (const, t, p.name, p.name))
        elif k in PRIMS:
            jt, jv, ct, pconv = PRIMS[k]
            jni.append("%s %s" % (jt, j))
            java.append("%s %s" % (jv, p.name))
            out.append("    %s %s = %s;" % (ct, p.name, pconv.format(j=j)))
        elif k == "enum":
            jni.append("jint %s" % j)
            java.append("int %s" % p.name)
            if p.type in CHECKED_ENUMS:
                out.append("    if (!%s(jenv, %s)) %s" % (CHECKED_ENUMS[p.type], j, fail))
            out.append("    %s %s = static_cast<%s>(%s);" % (p.type, p.name, p.type, j))
        elif k == "ull":
            jni.append("jobject %s" % j)
            java.append("java.math.BigInteger %s" % p.name)
            out.append("    unsigned long long %s = 0;\n    if (!mvrbind::BigIntegerIn(jenv, %s, %s)) %s"
                       % (p.name, j, p.name, fail))
        elif k in ("str", "wstr"):
            jni.append("jstring %s" % j)
            java.append("String %s" % p.name)
            t, fn = ("std::string", "StringIn") if k == "str" else ("std::wstring", "WStringIn")
            out.append("    %s %s;\n    if (!mvrbind::%s(jenv, %s, %s)) %s" % (t, p.name, fn, j, p.name, fail))
        elif k == "cstr":
            jni.append("jstring %s" % j)
            java.append("String %s" % p.name)
            out.append("    mvrbind::UTFChars h_%s;\n    if (!h_%s.Take(jenv, %s)) %s\n    const char* %s = h_%s.Get();"
                       % (p.name, p.name, j, fail, p.name, p.name))
        elif k in ("intout", "shortout", "intinout"):
            jt, jv, holder, ct = (("jshortArray", "short[]", "ShortOutput", "short") if k == "shortout"
                                  else ("jintArray", "int[]", "IntOutput", "int"))
            jni.append("%s %s" % (jt, j))
            java.append("%s %s" % (jv, p.name))
            out.append("    mvrbind::%s o_%s;\n    if (!o_%s.Check(jenv, %s)) %s\n    %s& %s = o_%s.Value();"
                       % (holder, p.name, p.name, j, fail, ct, p.name, p.name))
            if k == "intinout":
                # Read and written back: the action sees element 0 as it is.
                out.append("    o_%s.ReadIn(jenv);" % p.name)
            outputs.append(p)
        elif k == "buffer":
            jni.append("jobject %s" % j)
            java.append("java.nio.Buffer %s" % p.name)
            out.append("    void* %s = %s ? jenv->GetDirectBufferAddress(%s) : nullptr;" % (p.name, j, j))
        elif k == "dbuffer":
            # A direct buffer that must hold the bytes the action reads
            # (p.type: an expression over the earlier parameters; negative
            # for sizes that cannot be met). Null, a buffer that is not
            # direct, a short buffer or an impossible size are refused here.
            jni.append("jobject %s" % j)
            java.append("java.nio.Buffer %s" % p.name)
            out.append("    void* %s = nullptr;\n    if (!mvrbind::DirectBufferIn(jenv, %s, static_cast<long long>(%s), %s)) %s"
                       % (p.name, j, p.type, p.name, fail))
        elif k == "jobj":
            jni.append("jobject %s" % j)
            java.append("%s %s" % (p.type, p.name))
            out.append("    jobject %s = %s;" % (p.name, j))
        elif k in ("farr", "iarr"):
            jt, jv, ct = ("jfloatArray", "float[]", "float") if k == "farr" else ("jintArray", "int[]", "int")
            jni.append("%s %s" % (jt, j))
            java.append("%s %s" % (jv, p.name))
            out.append("    %s* %s = nullptr;" % (ct, p.name))
            pins.append((p, ct))
    # Parameters a shortened form leaves out take their declared defaults.
    for p in native.bound.values():
        if p.kind in ("ptr", "optr"):
            # A pointer left out takes its default as a pointer value (null
            # is never bound to a reference).
            out.append("    %s* %s = %s;" % (p.cxx, p.name, p.default))
        elif p.kind == "enum":
            out.append("    %s %s = static_cast<%s>(%s);" % (p.type, p.name, p.type, p.default))
        elif p.kind in OBJECT_KINDS or p.kind in OPAQUE_KINDS:
            const = "const " if p.kind in ("cref", "ocref") else ""
            out.append("    %s%s& %s = %s;" % (const, p.cxx, p.name, p.default))
        elif p.kind in PRIMS:
            out.append("    %s %s = %s;" % (PRIMS[p.kind][2], p.name, p.default))
        else:
            raise TableError("%s: no default for a %s parameter" % (native.name, p.kind))
    pins_ref = "nullptr"
    if pins:
        # An array the action reads (a non-zero count) may not be null when
        # its row names a null text: raised before anything is pinned.
        for p, ct in pins:
            if p.text:
                out.append("    if (!j_%s && static_cast<long long>(%s) > 0) {\n"
                           "        RaiseJavaException(jenv, JavaNullPointerException, \"%s\");\n"
                           "        return%s;\n    }" % (p.name, p.type.strip() or "0", p.text, R))
        out.append("    mvrbind::PinSet pins(jenv);")
        for p, ct in pins:
            need = p.type.strip() or "0"
            out.append("    if (!pins.Add(j_%s, static_cast<long long>(%s))) return%s;" % (p.name, need, R))
        out.append("    if (!pins.Pin()) return%s;" % R)
        for slot, (p, ct) in enumerate(pins):
            out.append("    %s = static_cast<%s*>(pins.Get(%d));" % (p.name, ct, slot))
        pins_ref = "&pins"
    # The action.
    action = native.action
    if cres is not None:
        out.append("    %s result{};" % cres)
    if action.startswith("{"):
        stmt = action
    elif cres is None:
        stmt = "%s;" % action
    elif native.result.startswith("ref("):
        stmt = "result = mvrbind::Mutable(&(%s));" % action
    elif native.result.startswith(("copy(", "ocopy(")):
        stmt = "result.emplace(%s);" % action
    else:
        stmt = "result = %s;" % action
    if native.guard == "none":
        out.append("    " + stmt)
    else:
        kind = "Index" if native.guard == "index" else "Plain"
        out.append("    if (!mvrbind::Guarded(jenv, mvrbind::GuardKind::%s, %s, [&] { %s })) return%s;"
                   % (kind, pins_ref, stmt, R))
    if pins:
        out.append("    pins.Release();")
    for p in outputs:
        out.append("    o_%s.WriteBack(jenv);" % p.name)
    if conv:
        out.append("    " + conv)
    native.jni_params = jni
    native.java_params = java
    native.jni_result = jres
    native.java_result = jvres
    return "\n".join(out) + "\n" + ("    return jresult;\n" if jres != "void" else "")


def emit_native(native, table):
    if native.java_name.startswith("delete_") and native.deleter is None and native.body is None:
        # A delete_ row with an action of its own: the action frees the
        # address once the ownership rules let it.
        if len(native.params) != 1 or native.params[0].kind != "llong":
            raise TableError("%s: a delete_ row takes one llong address" % native.java_name)
        pname = native.params[0].name
        action = native.action if native.action.startswith("{") else native.action + ";"
        free = "long long %s = mvrbind::ToHandle(pObject); %s" % (pname, action)
        native.deleter = (native.java_name[len("delete_"):], free, "j_" + pname)
        native.jni_params = ["jlong j_" + pname]
        native.java_params = ["long " + pname]
        native.jni_result = native.java_result = "void"
    if native.deleter is not None:
        body = delete_body(native, table)
    elif native.body is None:
        body = generic_body(native, table)
    else:
        body = native.body
    jres = native.jni_result
    sym = SYMBOL_PREFIX + mangle(native.java_name)
    params = ", ".join(["JNIEnv* jenv", "[[maybe_unused]] jclass jcls"] + native.jni_params)
    zero = "" if jres == "void" else ("nullptr" if jres.startswith("j") and jres not in (
        "jfloat", "jdouble", "jint", "jshort", "jlong", "jboolean", "jchar") else "0")
    decl = "    %s jresult = %s;\n" % (jres, zero) if jres != "void" and native.body is None else ""
    ret0 = "return;" if jres == "void" else "return %s;" % zero
    body = body.replace("{R}", zero)
    context = CONTEXTS[native.context]
    if context and native.deleter is None:
        decl = "    if (!mvrbind::EnterNative(jenv, mvrbind::NativeContext::%s)) %s\n%s" % (context, ret0, decl)
    return ("extern \"C\" JNIEXPORT %s JNICALL %s(%s) {\n"
            "%s"
            "    try {\n%s"
            "    } catch (...) {\n"
            "        mvrbind::RaiseAtEdge(jenv, std::current_exception());\n"
            "        %s\n"
            "    }\n"
            "}\n") % (jres, sym, params, decl, indent(body), ret0)


def indent(body):
    return "".join(("    " + line if line.strip() else line) + "\n" for line in body.rstrip("\n").split("\n"))


def write_file(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("table")
    ap.add_argument("--cpp-dir", required=True)
    ap.add_argument("--java-dir", required=True)
    ap.add_argument("--exports", required=True)
    ap.add_argument("--java-class", default=PACKAGE + "." + JNI_CLASS)
    args = ap.parse_args()
    set_java_class(args.java_class)
    try:
        table = read_table(args.table)
        files = {}
        for section in table.sections:
            parts = ["// Generated by tools/bindgen from binding/natives.table. Do not edit.\n",
                     "#include <jni.h>\n\n#include <cstddef>\n#include <cstdint>\n#include <cstring>\n#include <optional>\n#include <string>\n#include <vector>\n\n",
                     "#include \"%s\"\n" % HEADER,
                     "#include \"binding/runtime/JavaBindingRuntime.h\"\n",
                     "#include \"binding/runtime/NativeContext.h\"\n",
                     "#include \"binding/runtime/JavaOwnership.h\"\n",
                     "#include \"binding/engine/TextureHandles.h\"\n"]
            parts += ["#include %s\n" % (inc if inc.startswith("<") else '"%s"' % inc) for inc in section["includes"]]
            parts.append("\n")
            parts += section["asserts"]
            if section["asserts"]:
                parts.append("\n")
            if section["constants"]:
                parts.append("namespace {\n// The named constants of this section are read-only for Java.\n"
                             "const bool s_bConstantsRegistered = [] {\n")
                for expr, cxx in section["constants"]:
                    parts.append("    mvrbind::RegisterReadOnlyConstant(&%s, sizeof(%s), \"%s\");\n" % (expr, cxx, expr))
                parts.append("    return true;\n}();\n}  // namespace\n\n")
            for nat in section["natives"]:
                parts.append(emit_native(nat, table))
                parts.append("\n")
            files[os.path.join(args.cpp_dir, "natives_%s.cpp" % section["name"])] = "".join(parts)
        for path, text in files.items():
            write_file(path, text)
        # The Java class and the proxies.
        pkg_dir = os.path.join(args.java_dir, *PACKAGE.split("."))
        decls = []
        for nat in table.order:
            decls.append("  public final static native %s %s(%s);\n"
                         % (nat.java_result, nat.java_name, ", ".join(nat.java_params)))
        if table.directors:
            # The director callbacks resolve through swig_module_init, which
            # must run before any director is constructed.
            decls.append("\n  static {\n    swig_module_init();\n  }\n\n")
            for cls in table.directors:
                decls.append(DIRECTOR_CALLBACKS[cls])
        write_file(os.path.join(pkg_dir, JNI_CLASS + ".java"),
                         "// Generated by tools/bindgen from binding/natives.table. Do not edit.\n"
                         "package %s;\n\npublic class %s {\n%s}\n" % (PACKAGE, JNI_CLASS, "".join(decls)))
        for cls in table.directors:
            write_file(os.path.join(pkg_dir, cls + ".java"),
                       "// Generated by tools/bindgen: the director base proxy.\npackage %s;\n\n%s" % (PACKAGE, DIRECTOR_JAVA[cls]))
        for proxy in sorted(table.proxies):
            if proxy in table.directors:
                continue
            write_file(os.path.join(pkg_dir, proxy + ".java"),
                             "// Generated by tools/bindgen: the address holder the native declarations name.\n"
                             "package %s;\n\npublic class %s {\n  public long swigCPtr;\n"
                             "  public %s() {}\n  public %s(long cPtr) { swigCPtr = cPtr; }\n}\n"
                             % (PACKAGE, proxy, proxy, proxy))
        sources = [os.path.join(pkg_dir, JNI_CLASS + ".java")]
        sources += [os.path.join(pkg_dir, proxy + ".java") for proxy in sorted(table.proxies)]
        # Written last, and always: the build's javac step depends on it.
        write_file(args.exports, "".join(SYMBOL_PREFIX + mangle(n.java_name) + "\n" for n in table.order))
        with open(os.path.join(args.java_dir, "sources.txt"), "w", encoding="utf-8") as f:
            f.write("".join('"%s"\n' % src for src in sources))
    except TableError as e:
        print("bindgen: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
