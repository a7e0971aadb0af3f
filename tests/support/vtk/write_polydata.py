#!/usr/bin/python3
"""Reads a legacy VTK polydata file with VTK's reader and writes it again with VTK's own
writer (vtkPolyDataWriter, classic 4.2 layout, the same title), in ASCII or BINARY.

Usage: write_polydata.py IN OUT ascii|binary [REPEAT]

Prints one JSON object: "messages" (everything VTK reported while reading or writing; any
message is a failure) and "seconds" (the fastest of REPEAT timed writes, default 1), so the
same script serves as the reference both for byte comparisons and for benchmarks.
"""

import json
import sys
import time

from vtkmodules.vtkCommonCore import vtkOutputWindow, vtkStringOutputWindow, vtkObject
from vtkmodules.vtkIOLegacy import vtkPolyDataReader, vtkPolyDataWriter


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[3] not in ("ascii", "binary"):
        print("usage: write_polydata.py IN OUT ascii|binary [REPEAT]", file=sys.stderr)
        return 2
    source, target, encoding = sys.argv[1:4]
    repeat = int(sys.argv[4]) if len(sys.argv) == 5 else 1

    log = vtkStringOutputWindow()
    vtkOutputWindow.SetInstance(log)
    vtkObject.GlobalWarningDisplayOn()

    reader = vtkPolyDataReader()
    reader.SetFileName(source)
    reader.ReadAllScalarsOn()
    reader.Update()

    writer = vtkPolyDataWriter()
    writer.SetInputData(reader.GetOutput())
    writer.SetFileName(target)
    writer.SetFileVersion(42)
    writer.SetHeader(reader.GetHeader() or "")
    if encoding == "binary":
        writer.SetFileTypeToBinary()
    else:
        writer.SetFileTypeToASCII()

    best = None
    for _ in range(max(repeat, 1)):
        start = time.perf_counter()
        ok = writer.Write()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        if ok != 1:
            break

    messages = [line for line in log.GetOutput().splitlines() if line.strip()]
    if ok != 1:
        messages.append("vtkPolyDataWriter.Write() returned %d" % ok)
    json.dump({"messages": messages, "seconds": best}, sys.stdout)
    sys.stdout.write("\n")
    return 0 if not messages else 1


if __name__ == "__main__":
    sys.exit(main())
