#!/usr/bin/env python3
"""Checks the export and import tables of the Windows modules against the expected lists.

Usage: check_module_tables.py OBJDUMP BIN_DIR [EXPECTED_DIR]

For each module listed in EXPECTED_DIR (default: modules/ beside this script) as
<file>.exports, the names the module exports must be exactly those of the list. A
<file>.imports list names, per imported DLL ("[ZRLib80.dll]" lines), the entries the module
must import by name from it: exactly those, none by ordinal. <file>.dlls lists every DLL the
module may import from at all (case-insensitive); a runtime DLL (libstdc++-6.dll,
libgcc_s_*.dll, libwinpthread-1.dll, zlib1.dll) that crept in is an error.
Exit status 0 when every table matches, 1 otherwise (each difference on stderr).
"""
import pathlib
import subprocess
import sys


def read_list(path):
    names = []
    for line in path.read_text().splitlines():
        line = line.strip()
        if line and not line.startswith("#"):
            names.append(line)
    return names


def read_sections(path):
    sections = {}
    current = None
    for line in read_list(path):
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1].lower()
            sections.setdefault(current, [])
        elif current is None:
            raise ValueError(f"{path}: a name before the first [dll] line")
        else:
            sections[current].append(line)
    return sections


def parse_tables(text):
    """(exports, imports): exports a list of names; imports a dict dll -> list of names, with
    "#ordinal N" for an import by ordinal."""
    exports = []
    imports = {}
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.strip() == "[Ordinal/Name Pointer] Table":
            i += 1
            while i < len(lines) and lines[i].strip():
                entry = lines[i].strip()
                # "[   0] Name"
                exports.append(entry.split("]", 1)[1].strip())
                i += 1
            continue
        if line.strip().startswith("DLL Name:"):
            dll = line.split(":", 1)[1].strip().lower()
            names = imports.setdefault(dll, [])
            i += 1
            # Skip to the hint/name rows: "\tvma:  Hint/Ord Member-Name Bound-To"
            while i < len(lines) and "Member-Name" not in lines[i] and lines[i].strip():
                i += 1
            i += 1
            while i < len(lines) and lines[i].strip():
                fields = lines[i].split()
                # "<vma> <hint> <name>" or "<vma> <ordinal>" (import by ordinal)
                if len(fields) >= 3:
                    names.append(fields[2])
                elif len(fields) == 2:
                    names.append("#ordinal " + fields[1])
                i += 1
            continue
        i += 1
    return exports, imports


def compare(label, expected, actual, problems):
    missing = sorted(set(expected) - set(actual))
    extra = sorted(set(actual) - set(expected))
    for name in missing:
        problems.append(f"{label}: missing {name}")
    for name in extra:
        problems.append(f"{label}: unexpected {name}")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    objdump, bin_dir = sys.argv[1], pathlib.Path(sys.argv[2])
    expected_dir = (pathlib.Path(sys.argv[3]) if len(sys.argv) == 4
                    else pathlib.Path(__file__).resolve().parent / "modules")
    problems = []
    checked = 0
    for exports_file in sorted(expected_dir.glob("*.exports")):
        module_name = exports_file.name[: -len(".exports")]
        relative = module_name.replace("@", "/")  # plug_ins@Marlin.api is plug_ins/Marlin.api
        module = bin_dir / relative
        if not module.is_file():
            problems.append(f"{relative}: not built")
            continue
        result = subprocess.run([objdump, "-p", str(module)], capture_output=True, text=True)
        if result.returncode != 0:
            problems.append(f"{relative}: objdump failed: {result.stderr.strip()}")
            continue
        exports, imports = parse_tables(result.stdout)
        compare(f"{relative} exports", read_list(exports_file), exports, problems)
        imports_file = expected_dir / f"{module_name}.imports"
        if imports_file.is_file():
            for dll, names in read_sections(imports_file).items():
                compare(f"{relative} imports from {dll}", names, imports.get(dll, []), problems)
        dlls_file = expected_dir / f"{module_name}.dlls"
        if dlls_file.is_file():
            allowed = {name.lower() for name in read_list(dlls_file)}
            for dll in sorted(imports):
                if dll not in allowed:
                    problems.append(f"{relative}: imports from unexpected {dll}")
        checked += 1
    for problem in problems:
        print(problem, file=sys.stderr)
    if checked == 0 and not problems:
        print("no module lists found", file=sys.stderr)
        return 1
    if not problems:
        print(f"module tables: {checked} modules as expected")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
