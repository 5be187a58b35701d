"""The binding generator's rules on what a native checks, and in which order,
over small crafted tables: a reference row's null text is the type as the
message spells it (the native adds " reference is null", so a text that
already ends so is refused), the context check comes after the argument
checks and before anything is pinned, and an enumeration crosses unchecked."""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.environ.get("MVR_BINDGEN", os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "bindgen", "bindgen.py"))


def generate(rows, count):
    """Runs the generator over one section of the rows; (exit code, stderr,
    the section's generated C++ or "")."""
    table = "section s | %d\nproxy Obj\n%s" % (count, rows)
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "main.table"), "w", encoding="utf-8") as f:
            f.write(table)
        out = os.path.join(d, "out")
        p = subprocess.run([sys.executable, GENERATOR, os.path.join(d, "main.table"), "--cpp-dir", out,
                            "--java-dir", os.path.join(out, "java"), "--exports", os.path.join(out, "exports.txt")],
                           capture_output=True, text=True)
        text = ""
        if p.returncode == 0:
            with open(os.path.join(out, "natives_s.cpp"), encoding="utf-8") as f:
                text = f.read()
        return p.returncode, p.stderr, text


def body_of(text, name):
    """The generated body of native `name` (up to the next native)."""
    start = text.index("Plexaro3DNativeJNI_" + name.replace("_", "_1") + "(")
    end = text.find("extern \"C\"", start)
    return text[start:end if end >= 0 else len(text)]


class NullTexts(unittest.TestCase):
    def test_text_with_the_suffix_is_refused(self):
        for kind in ("oref(std::vector<float>)", "ocref(std::vector<float>)", "oout(std::vector<float>)",
                     "ref(Obj)", "cref(Obj)", "out(Obj)"):
            with self.subTest(kind=kind):
                code, err, _ = generate(
                    'fn f | %s v "vector< float > & reference is null" | void | guard | (void)v\n' % kind, 1)
                self.assertNotEqual(code, 0)
                self.assertIn("main.table:3", err)
                self.assertIn("ends in ' reference is null'", err)

    def test_text_without_it_gets_it_once(self):
        code, err, text = generate('fn f | oref(std::vector<float>) v "vector< float > &" | void | guard | (void)v\n', 1)
        self.assertEqual(code, 0, err)
        self.assertIn('RaiseNullReference(jenv, "vector< float > &")', text)
        # Other kinds keep their own texts (a value's is the type alone).
        code, err, text = generate('fn f | oval(MVRBBox) v "MVRBBox" | void | guard | (void)v\n', 1)
        self.assertEqual(code, 0, err)
        self.assertIn('RaiseNullObject(jenv, "MVRBBox")', text)


class ContextOrder(unittest.TestCase):
    ROWS = ("context engine\n"
            "fn f | cref(Obj) o, ull big, str s, farr(4) v \"null array\" | void | guard | (void)o\n"
            "fn g | int a | int | guard | a\n"
            "context object\n"
            "fields Obj | float | x\n")

    def test_argument_checks_come_first(self):
        code, err, text = generate(self.ROWS, 4)
        self.assertEqual(code, 0, err)
        f = body_of(text, "f")
        enter = f.index("mvrbind::EnterNative(jenv, mvrbind::NativeContext::Engine)")
        for check in ('RaiseNullReference(jenv, "Obj const &")', "BigIntegerIn(", "StringIn(",
                      '"null array"', "pins.Add("):
            self.assertLess(f.index(check), enter, check)
        # Nothing is pinned before the check, and the action comes after it.
        self.assertGreater(f.index("pins.Pin()"), enter)
        self.assertGreater(f.index("Guarded("), enter)
        self.assertEqual(f.count("EnterNative("), 1)
        # A native without arguments checks before its action too.
        g = body_of(text, "g")
        self.assertLess(g.index("EnterNative("), g.index("Guarded("))
        # A field accessor checks before anything.
        x = body_of(text, "Obj_x_set")
        self.assertLess(x.index("EnterNative(jenv, mvrbind::NativeContext::Object)"), x.index("FromHandle"))


class Enumerations(unittest.TestCase):
    def test_every_enumeration_crosses_unchecked(self):
        rows = ("fn f | enum(eMVRRenderPassType) pass | int | none | static_cast<int>(pass)\n"
                "fn g | enum(eMVRTextureFormat) format, enum(eMVRFontStyle) style, enum(eMVRShaderConstantType) t "
                "| int | none | 0\n"
                "fields Obj | enum(eMVRRenderPassType) | m_Type\n")
        code, err, text = generate(rows, 4)
        self.assertEqual(code, 0, err)
        self.assertIn("eMVRRenderPassType pass = static_cast<eMVRRenderPassType>(j_pass);", text)
        self.assertIn("p->m_Type = static_cast<eMVRRenderPassType>(j_value);", text)
        self.assertNotRegex(text, r"Check\w*(Type|Format|Style)\(")
        self.assertNotIn("is not an", text)


class Records(unittest.TestCase):
    """A record class's Java copies skip the ownership record, which is sound
    only while no native hands out a borrowed address of one: the generator
    refuses the table otherwise, naming the native."""

    def test_a_record_class_handed_out_borrowed_is_refused(self):
        cases = [
            ("fn lend | | ptr(Obj) | guard | nullptr\n", 1, "lend"),
            ("fn lendRef | self(Obj) o | ref(Obj) | guard | o\n", 1, "lendRef"),
            ("proxy Outer\nfields Outer | class(Obj) | m_inner\n", 2, "Outer_m_inner_get"),
            ("statics Obj | Zero\n", 1, "Obj_Zero_get"),
            ("proxy Base\nupcast Obj | Base\n", 1, "Obj_SWIGUpcast"),
        ]
        for rows, count, native in cases:
            with self.subTest(native=native):
                code, err, _ = generate("records Obj\n" + rows, count)
                self.assertNotEqual(code, 0)
                self.assertIn("records: Obj is handed out borrowed by %s" % native, err)

    def test_a_record_class_made_copied_and_freed_is_accepted(self):
        rows = ("records Obj\nfn new_Obj | | new(Obj) | guard | new Obj()\n"
                "fn copyObj | self(Obj) o | copy(Obj) | guard | o\ndtor Obj\n")
        code, err, _ = generate(rows, 3)
        self.assertEqual(code, 0, err)

    def test_records_names_a_proxy(self):
        code, err, _ = generate("records Nobody\n", 0)
        self.assertNotEqual(code, 0)
        self.assertIn("records: Nobody is not a proxy class", err)


if __name__ == "__main__":
    unittest.main()
