#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The header and the library's reference say what the table of the C
interface says: kestlink.h declares exactly its functions, each with its
arguments, and the reference's table lists each at its ordinal with as many
arguments. The build writes everything else from the table.

    check_interface_table.py EXPORTS_TXT KESTLINK_H LIBRARY_MD
"""
import re
import sys


def table(path):
    rows = []
    for line in open(path, encoding="utf-8"):
        if not line[:1].isdigit():
            continue
        ordinal, name, arguments = (field.strip() for field in line.split("|"))
        rows.append((int(ordinal), name, arguments))
    return rows


def normalised(arguments):
    arguments = re.sub(r"/\*.*?\*/", "", arguments)
    return ", ".join(" ".join(a.replace("*", " * ").split()).replace(" * ", " *") for a in arguments.split(","))


def header_functions(path):
    text = open(path, encoding="utf-8").read()
    found = re.findall(r"KX_API\s+int32_t\s+KX_CALL\s+(\w+)\s*\(([^;]*?)\)\s*;", text, re.S)
    return {name: normalised(arguments) for name, arguments in found}, [name for name, _ in found]


def reference_rows(path):
    rows = {}
    for line in open(path, encoding="utf-8"):
        match = re.match(r"\|\s*(\d+)\s*\|\s*`int32_t (\w+)\((.*?)\)`", line)
        if match:
            arguments = match.group(3)
            count = 0 if arguments == "void" else arguments.count(",") + 1
            rows[match.group(2)] = (int(match.group(1)), count)
    return rows


def main(table_path, header_path, reference_path):
    rows = table(table_path)
    declared, order = header_functions(header_path)
    listed = reference_rows(reference_path)
    faults = []
    if len(order) != len(set(order)):
        faults.append("kestlink.h declares a function twice")
    names = {name for _, name, _ in rows}
    for name in sorted(set(declared) - names):
        faults.append(f"kestlink.h declares {name}, which the table lacks")
    for name in sorted(set(listed) - names):
        faults.append(f"the reference lists {name}, which the table lacks")
    for ordinal, name, arguments in rows:
        if name not in declared:
            faults.append(f"kestlink.h does not declare {name}")
        elif declared[name] != normalised(arguments):
            faults.append(f"kestlink.h declares {name}({declared[name]}), the table ({normalised(arguments)})")
        count = 0 if arguments == "void" else arguments.count(",") + 1
        if name not in listed:
            faults.append(f"the reference does not list {name}")
        elif listed[name] != (ordinal, count):
            faults.append(f"the reference lists {name} at {listed[name][0]} with {listed[name][1]} arguments, "
                          f"the table at {ordinal} with {count}")
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"{len(rows)} functions: kestlink.h and the reference agree with the table")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
