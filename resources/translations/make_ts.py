#!/usr/bin/env python3
"""Writes the translation catalogues (English.ts, Farsi.ts, Kurdi.ts, Arabic.ts) from keys.tsv.

keys.tsv is the one place where keys are added: a row gives the translator context (the class
that calls tr()), the key, and its text in each language. "(none)" keeps a key out of one
catalogue on purpose (the Arabic catalogue has no "direction", so its layout stays right to left
while ltr stays false). Run after editing keys.tsv: python3 resources/translations/make_ts.py
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
LANGUAGES = {"English": "en_US", "Farsi": "fa_IR", "Kurdi": "ckb_IQ", "Arabic": "ar"}
NONE = "(none)"


def read_keys(path):
    rows = []
    header = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                continue
            if len(cells) != len(header):
                sys.exit("%s:%d: %d cells, expected %d" % (path, number, len(cells), len(header)))
            row = dict(zip(header, cells))
            for name, value in row.items():
                if not value.strip():
                    sys.exit("%s:%d: empty %s (write %s to leave it out)" % (path, number, name, NONE))
            rows.append(row)
    seen = set()
    for row in rows:
        pair = (row["context"], row["key"])
        if pair in seen:
            sys.exit("%s: duplicate key %r in context %s" % (path, row["key"], row["context"]))
        seen.add(pair)
    return rows


def write_ts(rows, language, code, path):
    contexts = {}
    for row in rows:
        contexts.setdefault(row["context"], []).append(row)
    out = ['<?xml version="1.0" encoding="utf-8"?>', "<!DOCTYPE TS>",
           '<TS version="2.1" language="%s">' % code]
    for context, items in contexts.items():
        messages = [r for r in items if r[language] != NONE]
        if not messages:
            continue
        out += ["<context>", "    <name>%s</name>" % escape(context)]
        for r in messages:
            out += ["    <message>",
                    "        <source>%s</source>" % escape(r["key"]),
                    "        <translation>%s</translation>" % escape(r[language]),
                    "    </message>"]
        out.append("</context>")
    out.append("</TS>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    rows = read_keys(os.path.join(HERE, "keys.tsv"))
    for language, code in LANGUAGES.items():
        write_ts(rows, language, code, os.path.join(HERE, language + ".ts"))


if __name__ == "__main__":
    main()
