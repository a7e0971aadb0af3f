"""Runs under ParaView's pvpython: the Marlin reader plug-in opens a 3D PDF, and what it
returns equals what VTK's own legacy reader gets from the file `marlin export` writes.

Usage: pvpython check_marlin_reader.py PLUGIN.py MARLIN PDF [BROKEN.pdf]
Exit status 0 when every check holds; the failures are printed otherwise.
"""

import os
import subprocess
import sys
import tempfile

# ParaView's Python unpacked beside another VTK (scripts/run-paraview-test.sh) must come
# before the system's modules, which pvpython puts first.
if os.environ.get("MARLIN_PARAVIEW_PYTHONPATH"):
    sys.path.insert(0, os.environ["MARLIN_PARAVIEW_PYTHONPATH"])

import inspect

# Debian 12's ParaView 5.11 loads Python plug-ins through a module that imports
# inspect.getargspec, which Python 3.11 no longer has (README: ParaView); it only reads .args.
if not hasattr(inspect, "getargspec"):
    inspect.getargspec = inspect.getfullargspec

from paraview import servermanager
from paraview.simple import LoadPlugin
from vtkmodules.vtkIOLegacy import vtkPolyDataReader
from vtkmodules.vtkCommonCore import vtkOutputWindow, vtkStringOutputWindow

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def values(array):
    return [array.GetComponent(t, c) for t in range(array.GetNumberOfTuples())
            for c in range(array.GetNumberOfComponents())]


def cells(polys):
    return values(polys.GetOffsetsArray()), values(polys.GetConnectivityArray())


def described(data):
    mesh_id = data.GetCellData().GetArray("mesh_id")
    return {
        "points": values(data.GetPoints().GetData()) if data.GetPoints() else [],
        "polys": cells(data.GetPolys()),
        "other cells": (data.GetVerts().GetNumberOfCells(), data.GetLines().GetNumberOfCells(),
                        data.GetStrips().GetNumberOfCells()),
        "mesh_id": values(mesh_id) if mesh_id is not None else None,
    }


def say(line):
    # pvpython hands print() to VTK's output window; the result goes straight to stdout.
    os.write(1, (line + "\n").encode())


def readers_offered_for(path):
    factory = servermanager.vtkSMProxyManager.GetProxyManager().GetReaderFactory()
    offered = factory.GetPossibleReaders(path, servermanager.ActiveConnection.Session)
    names = [offered.GetString(i) for i in range(offered.GetNumberOfStrings())]
    return names


def main():
    plugin, marlin, pdf = sys.argv[1:4]
    broken = sys.argv[4] if len(sys.argv) > 4 else None
    os.environ["MARLIN_PROGRAM"] = marlin
    LoadPlugin(plugin, remote=False, ns=globals())

    # File > Open offers the plug-in for .pdf files (beside GDAL's vector reader).
    check("MarlinPDFReader" in readers_offered_for(pdf),
          "ParaView does not offer the plug-in for .pdf files")
    # paraview.simple names the reader after its label, "3D PDF (PRC) via Marlin".
    create = globals().get("a3DPDFPRCviaMarlin")
    check(create is not None, "the plug-in's reader is not in paraview.simple")
    if create is None:
        return report()
    reader = create(FileName=pdf)
    reader.UpdatePipeline()
    through_paraview = described(servermanager.Fetch(reader))

    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, "oracle.vtk")
        subprocess.run([marlin, "--no-input", "export", pdf, "-o", target, "--quiet"], check=True,
                       stdout=subprocess.DEVNULL)
        oracle = vtkPolyDataReader()
        oracle.SetFileName(target)
        oracle.ReadAllScalarsOn()
        oracle.Update()
        through_vtk = described(oracle.GetOutput())

    check(len(through_vtk["points"]) > 0, "the fixture has no points")
    for key in through_vtk:
        check(through_paraview[key] == through_vtk[key],
              "%s differ: %d values through the plug-in, %d through VTK's reader" % (
                  key, len(through_paraview[key] or []), len(through_vtk[key] or [])))

    if broken:
        previous = vtkOutputWindow.GetInstance()
        log = vtkStringOutputWindow()
        vtkOutputWindow.SetInstance(log)
        failing = create(FileName=broken)
        failing.UpdatePipeline()
        vtkOutputWindow.SetInstance(previous)
        text = log.GetOutput()
        check("cannot open" in text or "not exported" in text or "marlin:" in text,
              "no error in the output window for a file marlin cannot read: %r" % text)
        check(servermanager.Fetch(failing).GetNumberOfPoints() == 0,
              "a file marlin cannot read gives points")

    if not failures:
        say("ok: %d points, %d triangles through the plug-in equal VTK's reader" % (
            len(through_vtk["points"]) // 3, len(through_vtk["polys"][0]) - 1))
    return report()


def report():
    for failure in failures:
        say("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
