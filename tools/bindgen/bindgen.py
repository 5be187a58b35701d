#!/usr/bin/env python3
"""Generates the Java binding from binding/natives.table.

Outputs (all into the build tree):
  <cpp-dir>/natives_<section>.cpp   the extern "C" natives of each section
  <java-dir>/com/plexaro/quantoplot/interop/Plexaro3DNativeJNI.java
  <java-dir>/com/plexaro/quantoplot/interop/<Proxy>.java   minimal proxies
                                    (an address holder each), so that javac
                                    can compile the native declarations
  <exports>                         the expected exported symbol names

The table format is described at the top of binding/natives.table. This
file reads the table and writes the outputs; the kinds of parameters,
results and fields are tables in kinds.py (PARAM_KINDS, RESULT_KINDS,
FIELD_KINDS): a new kind is one row and the function that writes its code.
What both share (the errors, the primitive kinds, the natives and their
families' entry) is in common.py.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from directors import DIRECTOR_CALLBACKS, DIRECTOR_JAVA  # noqa: E402
from common import (CHECKED_HANDLES, CONTEXTS, NULL_REFERENCE_SUFFIX, REFERENCE_KINDS,  # noqa: E402
                    Native, TableError, add, custom, lends)
from kinds import (ARRAY_FIELD_RE, FIELD_KINDS, FIELD_PRIMS, PARAM_KIND, TYPE_PROXY,  # noqa: E402
                   BodyContext, FieldContext, result_kind)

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
        self.row = PARAM_KIND.get(self.kind)
        if self.row is None:
            raise TableError("unknown parameter kind %r" % self.kind)
        if self.row.type is not None and self.type is None:
            raise TableError("parameter %r needs a type" % text)
        if self.kind in REFERENCE_KINDS and self.text and self.text.endswith(NULL_REFERENCE_SUFFIX):
            # The native adds the suffix to the text: written in the row too,
            # the message would carry it twice.
            raise TableError("the null text of %s ends in %r, which the native adds itself"
                             % (self.name, NULL_REFERENCE_SUFFIX))
        # The C++ type behind TYPE: a proxy's from the table, else as written.
        self.cxx = table.cxx_type(self.type) if self.row.type == TYPE_PROXY else self.type


class Table:
    def __init__(self):
        self.sections = []  # (name, includes, natives, constants)
        self.proxies = {}  # Java class -> C++ type
        self.order = []  # every native in table order (before numbering)
        self.directors = []  # director base classes (their proxies and callbacks are fixed Java)
        self.upcasts = {}  # derived proxy -> base proxy (the upcast rows)
        self.records = set()  # record classes Java's copies of which are not recorded (the records rows)
        self.borrowed = {}  # proxy -> the first native that hands an address of one out borrowed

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
    check_records(table)
    return table


BORROWED_RESULT_RE = re.compile(r"^(?:ref|ptr)\((\w+)\)$")


def check_records(table):
    """A record class is freed by its delete_ without the ownership record,
    which is sound only while Java never holds a borrowed address of one:
    the build fails when a native hands one out (a ref or ptr result, a
    field's or a static's address, an upcast)."""
    for nat in table.order:
        m = BORROWED_RESULT_RE.match(nat.result or "")
        if m:
            lends(table, m.group(1), nat.name)
    for cls in sorted(table.records):
        if cls not in table.proxies:
            raise TableError("records: %s is not a proxy class" % cls)
        if cls in table.borrowed:
            raise TableError("records: %s is handed out borrowed by %s, so Java's delete_ of it needs the "
                             "ownership record" % (cls, table.borrowed[cls]))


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
    elif word == "records":
        for cls in rest.split():
            table.records.add(cls)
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
    if cls in table.records:
        # A record class: Java's copies are not recorded, and its delete_
        # frees the address on any thread, as a value's.
        return ("    void* pObject = mvrbind::FromHandle<void>(%s);\n"
                "    if (pObject) { %s }\n") % (handle, free)
    classes = ", ".join('"%s"' % c for c in deleted_classes(table, cls))
    any_thread = "true" if native.context == "value" else "false"
    return ("    static const char* const kClasses[] = {%s, nullptr};\n"
            "    static const mvrbind::JavaDelete kDelete = {\n"
            "        \"%s\", kClasses, %s, [](void* pObject) { %s }};\n"
            "    mvrbind::DeleteFromJava(jenv, %s, kDelete);\n") % (classes, native.java_name, any_thread, free, handle)


def custom_deleter(native):
    # A delete_ row with an action of its own: the action frees the address
    # once the ownership rules let it.
    if len(native.params) != 1 or native.params[0].kind != "llong":
        raise TableError("%s: a delete_ row takes one llong address" % native.java_name)
    pname = native.params[0].name
    action = native.action if native.action.startswith("{") else native.action + ";"
    free = "long long %s = mvrbind::ToHandle(pObject); %s" % (pname, action)
    native.deleter = (native.java_name[len("delete_"):], free, "j_" + pname)
    native.jni_params = ["jlong j_" + pname]
    native.java_params = ["long " + pname]
    native.jni_result = native.java_result = "void"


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
    lends(table, cls, "%s_%s_get" % (cls, sname))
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
    lends(table, derived, derived + "_SWIGUpcast")
    lends(table, base, derived + "_SWIGUpcast")
    custom(table, section, derived + "_SWIGUpcast", ["jlong j_self"], ["long self"], "jlong", "long",
           "    // single inheritance at offset 0: the %s part starts at the same address\n"
           "    return j_self;\n" % base)


# --- code for one generic native ------------------------------------------------------

def emit_defaults(ctx):
    # Parameters a shortened form leaves out take their declared defaults.
    for p in ctx.native.bound.values():
        if p.row.default is None:
            raise TableError("%s: no default for a %s parameter" % (ctx.native.name, p.kind))
        ctx.emit(p.row.default(p))


def emit_pins(ctx):
    """Checks the farr/iarr arrays, makes the native's context check (after
    the argument checks, before anything is pinned: no JNI call may run while
    an array is pinned) and pins the arrays together; gives what the action's
    guard releases on an exception ("nullptr" when nothing is pinned)."""
    # An array the action reads (a non-zero count) may not be null when
    # its row names a null text: raised with the other argument checks.
    for p, ct in ctx.pins:
        if p.text:
            ctx.emit("    if (!j_%s && static_cast<long long>(%s) > 0) {\n"
                     "        RaiseJavaException(jenv, JavaNullPointerException, \"%s\");\n"
                     "        return%s;\n    }" % (p.name, p.type.strip() or "0", p.text, ctx.R))
    if ctx.pins:
        ctx.emit("    mvrbind::PinSet pins(jenv);")
    for p, ct in ctx.pins:
        need = p.type.strip() or "0"
        ctx.emit("    if (!pins.Add(j_%s, static_cast<long long>(%s))) return%s;" % (p.name, need, ctx.R))
    context = CONTEXTS[ctx.native.context]
    if context:
        ctx.emit("    if (!mvrbind::EnterNative(jenv, mvrbind::NativeContext::%s)) return%s;" % (context, ctx.R))
    emit_object_checks(ctx)
    if not ctx.pins:
        return "nullptr"
    ctx.emit("    if (!pins.Pin()) return%s;" % ctx.R)
    for slot, (p, ct) in enumerate(ctx.pins):
        ctx.emit("    %s = static_cast<%s*>(pins.Get(%d));" % (p.name, ct, slot))
    return "&pins"


def emit_object_checks(ctx):
    # Objects the library takes (CHECKED_HANDLES) are checked once the native
    # may run, before anything is pinned.
    for p in ctx.native.params:
        if p.type in CHECKED_HANDLES:
            check = CHECKED_HANDLES[p.type]
            if p.kind == "ptr":
                ctx.emit("    if (%s && !%s(jenv, %s)) return%s;" % (p.name, check, p.name, ctx.R))
            elif p.kind in ("cref", "ref", "val"):
                ctx.emit("    if (!%s(jenv, &%s)) return%s;" % (check, p.name, ctx.R))


def emit_action(ctx, pins_ref):
    # The action, under the row's guard; a { block } sets `result` itself.
    native, res = ctx.native, ctx.result
    if res.cxx is not None:
        ctx.emit("    %s result{};" % res.cxx)
    stmt = native.action if native.action.startswith("{") else res.store.format(action=native.action)
    if native.guard == "none":
        ctx.emit("    " + stmt)
    else:
        kind = "Index" if native.guard == "index" else "Plain"
        ctx.emit("    if (!mvrbind::Guarded(jenv, mvrbind::GuardKind::%s, %s, [&] { %s })) return%s;"
                 % (kind, pins_ref, stmt, ctx.R))


def generic_body(native, table):
    """The body of a native from its row: each parameter's conversion in
    (PARAM_KINDS), the defaults of a shortened form, the pinned arrays, the
    guarded action, the conversions out and the result's (RESULT_KINDS)."""
    ctx = BodyContext(native, table, result_kind(native, table))
    jni, java = [], []
    for p in native.params:
        names = {"j": "j_" + p.name, "name": p.name, "type": p.type}
        jni += [t.format(**names) for t in p.row.jni]
        java += [t.format(**names) for t in p.row.java]
        p.row.convert_in(ctx, p)
    emit_defaults(ctx)
    pins_ref = emit_pins(ctx)
    emit_action(ctx, pins_ref)
    if ctx.pins:
        ctx.emit("    pins.Release();")
    for p in native.params:
        if p.row.convert_out:
            p.row.convert_out(ctx, p)
    if ctx.result.convert_out:
        ctx.emit("    " + ctx.result.convert_out)
    native.jni_params = jni
    native.java_params = java
    native.jni_result = ctx.result.jni
    native.java_result = ctx.result.java
    return "\n".join(ctx.out) + "\n" + ("    return jresult;\n" if ctx.result.jni != "void" else "")


def context_check(native, ret0):
    # The check a family's native (fields, containers, destructors) makes
    # before anything else (its section's "context" row); value natives make
    # none, and a generic native makes it after its argument checks.
    context = CONTEXTS[native.context]
    if not context or native.body is None or native.deleter is not None:
        # A delete_ native takes its thread rule from the ownership record
        # (queued from another thread).
        return ""
    return "    if (!mvrbind::EnterNative(jenv, mvrbind::NativeContext::%s)) %s\n" % (context, ret0)


def emit_native(native, table):
    if native.java_name.startswith("delete_") and native.deleter is None and native.body is None:
        custom_deleter(native)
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
    decl = context_check(native, ret0) + decl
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
