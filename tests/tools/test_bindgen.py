"""The binding generator's own checks over small crafted tables: a section
must yield the number of natives its row states, numbers written into a name
must agree with the order of the overloads, no two rows may end on one
name, and `table` rows read further files in place. What the natives of a
row kind do when they are called (defaults, checked buffers, viewed fields)
is tested on natives the generator made and the compiler built: the kinds
library of tests/binding/kinds, run by tests/binding/test_binding_kinds."""

import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = os.environ.get("MVR_BINDGEN", os.path.join(
    os.path.dirname(__file__), "..", "..", "tools", "bindgen", "bindgen.py"))

HEAD = "section s | {count}\nproxy Obj\n"


def run(files):
    """Writes the files (name -> text) into a fresh folder, runs the generator
    on main.table and returns (exit code, stderr, exported names)."""
    with tempfile.TemporaryDirectory() as d:
        for name, text in files.items():
            with open(os.path.join(d, name), "w", encoding="utf-8") as f:
                f.write(text)
        exports = os.path.join(d, "out", "exports.txt")
        p = subprocess.run([sys.executable, GENERATOR, os.path.join(d, "main.table"), "--cpp-dir",
                            os.path.join(d, "out"), "--java-dir", os.path.join(d, "out", "java"),
                            "--exports", exports], capture_output=True, text=True)
        names = []
        if p.returncode == 0:
            with open(exports, encoding="utf-8") as f:
                # JNI mangling writes each "_" of a name as "_1".
                names = [line.rsplit("Plexaro3DNativeJNI_", 1)[1].replace("_1", "_") for line in f.read().split()]
        return p.returncode, p.stderr, names


def fn(name, params="int a"):
    return "fn %s | %s | int | guard | a\n" % (name, params)


class SectionCounts(unittest.TestCase):
    def test_counts(self):
        body = fn("f") + fn("g") + "fields Obj | float | x y\n"  # 2 + 4 natives
        cases = [(6, True), (5, False), (7, False), (0, False)]
        for count, ok in cases:
            with self.subTest(count=count):
                code, err, names = run({"main.table": HEAD.format(count=count) + body})
                self.assertEqual(code == 0, ok, err)
                if ok:
                    self.assertEqual(sorted(names), ["Obj_x_get", "Obj_x_set", "Obj_y_get", "Obj_y_set", "f", "g"])
                else:
                    self.assertIn("section s yields 6 natives, its row says %d" % count, err)

    def test_section_row_needs_a_count(self):
        code, err, _ = run({"main.table": "section s\n" + fn("f")})
        self.assertNotEqual(code, 0)
        self.assertIn("section NAME | COUNT", err)

    def test_table_rows_read_other_files_in_place(self):
        code, err, names = run({
            "main.table": HEAD.format(count=2) + fn("f") + "table more.table\n" + fn("h", "float a"),
            "more.table": "section t | 2\n" + fn("f", "float a") + fn("g"),
        })
        self.assertEqual(code, 0, err)
        # h goes on in section s; f's overloads number across the files.
        self.assertEqual(names, ["f__SWIG_0", "f__SWIG_1", "g", "h"])
        code, err, _ = run({"main.table": HEAD.format(count=1) + fn("f") + "table more.table\n",
                            "more.table": "section s | 1\n" + fn("g")})
        self.assertIn("section s twice", err)


class Numbering(unittest.TestCase):
    def test_written_numbers(self):
        cases = [
            # (rows, expected names or the error text)
            ([fn("f"), fn("f", "float a")], ["f__SWIG_0", "f__SWIG_1"]),
            ([fn("f__SWIG_0")], ["f__SWIG_0"]),  # a single row keeps the number written
            ([fn("f"), fn("f__SWIG_1", "float a"), fn("f", "short a")], ["f__SWIG_0", "f__SWIG_1", "f__SWIG_2"]),
            ([fn("f"), fn("f__SWIG_2", "float a")], "f__SWIG_2 is overload 1 of f in table order"),
            ([fn("f__SWIG_1")], "f__SWIG_1 is overload 0 of f in table order"),
            ([fn("f"), fn("f")], None),  # the same signature twice cannot be told apart by javac
            ([fn("f__SWIG_0"), fn("f__SWIG_0", "float a")], "f__SWIG_0 is overload 1 of f in table order"),
        ]
        for rows, want in cases:
            with self.subTest(rows=rows):
                code, err, names = run({"main.table": HEAD.format(count=len(rows)) + "".join(rows)})
                if isinstance(want, list):
                    self.assertEqual(code, 0, err)
                    self.assertEqual(names, want)
                elif want is None:
                    self.assertEqual(code, 0, err)  # numbered apart; the Java compiler refuses the pair
                else:
                    self.assertNotEqual(code, 0)
                    self.assertIn(want, err)

    def test_defaults_number_after_their_full_form(self):
        code, err, names = run({"main.table": HEAD.format(count=3) + fn("f", "int a, int b = 1, int c = 2")})
        self.assertEqual(code, 0, err)
        self.assertEqual(names, ["f__SWIG_0", "f__SWIG_1", "f__SWIG_2"])


class DefaultsAndChecks(unittest.TestCase):
    # What the default forms pass (a pointer left out is a null pointer, an
    # enumeration is cast from its number): kindsPointerDefault and
    # kindsEnumDefault of the kinds library.
    def test_pointer_and_enum_defaults(self):
        code, err, names = run({"main.table": HEAD.format(count=3)
                                + fn("f", "int a, optr(XMLElement) e = nullptr, enum(eMode) m = 2")})
        self.assertEqual(code, 0, err)
        self.assertEqual(names, ["f__SWIG_0", "f__SWIG_1", "f__SWIG_2"])

    # The bytes the buffer must hold are the row's expression:
    # kindsDirectBytes and kindsDirectWords of the kinds library.
    def test_checked_direct_buffer(self):
        code, err, names = run({"main.table": HEAD.format(count=1) + fn("f", "int a, dbuffer(a * 4) b")})
        self.assertEqual(code, 0, err)
        self.assertEqual(names, ["f"])


class FieldKinds(unittest.TestCase):
    # A view lends the field's address and copies in exactly the viewed
    # type's bytes: KindsRecord.m_fFirst of the kinds library.
    def test_view_lies_inside_the_record(self):
        code, err, names = run({"main.table": HEAD.format(count=2) + "proxy Pair=MVRVector2\n"
                                "fields Obj | view(Pair) | m_fRadius\n"})
        self.assertEqual(code, 0, err)
        self.assertEqual(names, ["Obj_m_fRadius_set", "Obj_m_fRadius_get"])

    def test_unknown_kind_is_refused(self):
        code, err, _ = run({"main.table": HEAD.format(count=2) + "fields Obj | widget | x\n"})
        self.assertNotEqual(code, 0)
        self.assertIn("unknown field kind 'widget'", err)


class StaticValues(unittest.TestCase):
    def test_a_get_and_a_set_per_name(self):
        code, err, names = run({"main.table": HEAD.format(count=4) + "static Obj | uint | A B\n"})
        self.assertEqual(code, 0, err)
        self.assertEqual(names, ["Obj_A_set", "Obj_A_get", "Obj_B_set", "Obj_B_get"])

    def test_only_primitive_kinds(self):
        code, err, _ = run({"main.table": HEAD.format(count=2) + "static Obj | str | A\n"})
        self.assertNotEqual(code, 0)
        self.assertIn("static values: 'str' is not a primitive field kind", err)


if __name__ == "__main__":
    unittest.main()
