#!/usr/bin/python3
"""Reads a legacy VTK polydata file with VTK's own reader and prints what it found as JSON.

Usage: read_polydata.py FILE

VTK's reader reports most problems only through its output window and still returns
"success", so every message it prints is captured and handed back in "messages"; a caller
must treat any message as a failure. Run one file per process: VTK can crash on bad input.

Output (one JSON object on stdout):
  version      the header version the reader saw, e.g. "4.2"
  file_type    "ascii" or "binary"
  title        the title line (VTK's reader keeps at most 255 bytes of it)
  messages     every error or warning VTK printed while reading (empty when clean)
  is_polydata  whether the file declares DATASET POLYDATA
  points       [[x, y, z], ...] as float32 values widened to double (exact)
  point_type   VTK's name of the point data type, e.g. "float"
  polygons     [[i0, i1, ...], ...] vertex indices of each polygon, in file order
  other_cells  counts of verts, lines and strips (all 0 for our files)
  cell_arrays  {name: {"type": ..., "components": n, "values": [...]}} of the cell data
  point_arrays the same for the point data
"""

import json
import sys

from vtkmodules.vtkCommonCore import vtkOutputWindow, vtkStringOutputWindow, vtkObject
from vtkmodules.vtkIOLegacy import vtkPolyDataReader


def values_of(array):
    """All values of a VTK data array, flattened, through the buffer protocol when it has one."""
    try:
        view = memoryview(array)
        return view.cast("B").cast(view.format).tolist() if view.ndim > 1 else view.tolist()
    except (TypeError, ValueError):
        return [array.GetComponent(t, c) for t in range(array.GetNumberOfTuples())
                for c in range(array.GetNumberOfComponents())]


def cell_lists(cells):
    offsets = values_of(cells.GetOffsetsArray())
    connectivity = values_of(cells.GetConnectivityArray())
    return [connectivity[offsets[c]:offsets[c + 1]] for c in range(cells.GetNumberOfCells())]


def arrays_of(data):
    result = {}
    for i in range(data.GetNumberOfArrays()):
        array = data.GetAbstractArray(i)
        name = array.GetName() or ""
        values = values_of(array) if array.IsNumeric() else []
        result[name] = {
            "type": array.GetDataTypeAsString(),
            "components": array.GetNumberOfComponents(),
            "values": values,
        }
    return result


def main():
    if len(sys.argv) != 2:
        print("usage: read_polydata.py FILE", file=sys.stderr)
        return 2
    path = sys.argv[1]

    log = vtkStringOutputWindow()
    vtkOutputWindow.SetInstance(log)
    vtkObject.GlobalWarningDisplayOn()

    reader = vtkPolyDataReader()
    reader.SetFileName(path)
    reader.ReadAllScalarsOn()
    reader.ReadAllFieldsOn()
    is_polydata = bool(reader.IsFilePolyData())
    reader.Update()
    output = reader.GetOutput()

    messages = [line for line in log.GetOutput().splitlines() if line.strip()]
    if reader.GetErrorCode() != 0:
        messages.append("reader error code %d" % reader.GetErrorCode())

    points = []
    point_type = ""
    if output.GetPoints() is not None:
        vtk_points = output.GetPoints()
        point_type = vtk_points.GetData().GetDataTypeAsString()
        flat = values_of(vtk_points.GetData())
        points = [flat[i:i + 3] for i in range(0, len(flat), 3)]

    result = {
        "version": "%d.%d" % (reader.GetFileMajorVersion(), reader.GetFileMinorVersion()),
        "file_type": "binary" if reader.GetFileType() == 2 else "ascii",
        "title": reader.GetHeader() or "",
        "messages": messages,
        "is_polydata": is_polydata,
        "points": points,
        "point_type": point_type,
        "polygons": cell_lists(output.GetPolys()),
        "other_cells": {
            "verts": output.GetVerts().GetNumberOfCells(),
            "lines": output.GetLines().GetNumberOfCells(),
            "strips": output.GetStrips().GetNumberOfCells(),
        },
        "cell_arrays": arrays_of(output.GetCellData()),
        "point_arrays": arrays_of(output.GetPointData()),
    }
    json.dump(result, sys.stdout, allow_nan=False)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
