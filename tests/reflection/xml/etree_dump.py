#!/usr/bin/env python3
# Writes, for each XML file given, the tree as Python's xml.etree reads it:
# one line per element start ("E name"), attribute ("A name=value"), text
# piece ("T text", trimmed, split where comments and elements stand) and
# element end ("/"). Whitespace in attribute values is written as blanks,
# line ends as "\n". Element names lose the namespace etree puts before them
# (the file's own names carry none when only a default namespace is
# declared; xmlns declarations are not attributes for etree). A file etree
# cannot take the same way (namespace prefixes, processing instructions)
# gets the single line "SKIP reason".
import io
import re
import sys
import xml.etree.ElementTree as ET

WS = " \t\n\r"
XML_NS = "{http://www.w3.org/XML/1998/namespace}"


def esc(s):
    return s.replace("\\", "\\\\").replace("\n", "\\n")


def attr(s):
    return esc("".join(" " if c in "\t\n\r" else c for c in s))


def walk(e, out):
    tag = e.tag.split("}", 1)[1] if e.tag.startswith("{") else e.tag
    out.append("E " + esc(tag))
    for k, v in e.attrib.items():
        if k.startswith(XML_NS):
            k = "xml:" + k[len(XML_NS):]
        if k.startswith("{"):
            raise ValueError("uses namespace-prefixed attributes")
        out.append("A " + esc(k) + "=" + attr(v))

    def text(t):
        if t is not None and t.strip(WS):
            out.append("T " + esc(t.strip(WS)))

    text(e.text)
    for c in e:
        if c.tag is ET.Comment:
            pass
        elif c.tag is ET.ProcessingInstruction:
            raise ValueError("processing instructions")
        else:
            walk(c, out)
        text(c.tail)
    out.append("/")


def main():
    out_dir = sys.argv[1]
    for i, path in enumerate(sys.argv[2:]):
        lines = []
        try:
            with open(path, "rb") as f:
                data = f.read()
            # The library reads no DTD: its attribute defaults must not count.
            doctype = re.search(rb"<!DOCTYPE[^\[>]*(\[.*?\]\s*)?>", data, re.S)
            if doctype:
                if b"<!ENTITY" in doctype.group(0):
                    raise ValueError("declares entities in its DTD")
                data = data[: doctype.start()] + data[doctype.end():]
            for _, (prefix, _uri) in ET.iterparse(io.BytesIO(data), events=("start-ns",)):
                if prefix:
                    raise ValueError("declares the namespace prefix " + prefix)
            parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True, insert_pis=True))
            parser.feed(data)
            root = parser.close()
            walk(root, lines)
        except Exception as ex:  # noqa: BLE001 - any refusal is reported
            lines = ["SKIP " + str(ex).replace("\n", " ")]
        with open("%s/%d.dump" % (out_dir, i), "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")


main()
