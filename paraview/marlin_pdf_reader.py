"""ParaView reader plug-in: opens the 3D models of a PDF document through `marlin export`.

Load it in ParaView with Tools > Manage Plugins > Load New (tick Auto Load to keep it), then
File > Open offers "3D PDF (PRC) via Marlin" for .pdf files. The output is the poly data
`marlin` writes: every mesh's points and triangles, with the cell array mesh_id.

`marlin` is looked for in the environment variable MARLIN_PROGRAM, then in the bin folder of
the installation this file belongs to, then on PATH. It runs with an argument list (never
through a shell), and writes into a private temporary folder that is removed afterwards.
Errors and notes go to ParaView's output window.
"""

import os
import shutil
import subprocess
import tempfile

from paraview.util.vtkAlgorithm import VTKPythonAlgorithmBase, smdomain, smhint, smproperty, smproxy
from vtkmodules.vtkCommonCore import vtkOutputWindow
from vtkmodules.vtkCommonDataModel import vtkPolyData
from vtkmodules.vtkIOLegacy import vtkPolyDataReader

DESCRIPTION = "3D PDF (PRC) via Marlin"


def marlin_program():
    """The `marlin` to run, or None when there is none."""
    explicit = os.environ.get("MARLIN_PROGRAM")
    if explicit:
        return explicit
    # Installed as <prefix>/share/marlin/paraview/marlin_pdf_reader.py beside <prefix>/bin.
    here = os.path.dirname(os.path.realpath(__file__))
    installed = os.path.normpath(os.path.join(here, os.pardir, os.pardir, os.pardir, "bin", "marlin"))
    if os.access(installed, os.X_OK):
        return installed
    return shutil.which("marlin")


def export_to_polydata(program, pdf, output):
    """Runs `marlin export` on pdf and fills output; returns (ok, messages)."""
    messages = []
    with tempfile.TemporaryDirectory(prefix="marlin-paraview-") as folder:
        target = os.path.join(folder, "export.vtk")
        # An absolute path never reads as an option.
        argv = [program, "--no-input", "export", os.path.abspath(pdf), "-o", target, "--quiet"]
        try:
            run = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                 check=False)
        except OSError as failure:
            return False, ["cannot run %s: %s" % (program, failure)]
        messages = [line for line in run.stderr.splitlines() if line.strip()]
        if run.returncode != 0 or not os.path.isfile(target):
            if not messages:
                messages = ["marlin export failed with status %d" % run.returncode]
            return False, messages
        reader = vtkPolyDataReader()
        reader.SetFileName(target)
        reader.ReadAllScalarsOn()
        reader.ReadAllFieldsOn()
        reader.Update()
        if reader.GetErrorCode() != 0:
            return False, messages + ["VTK cannot read the file marlin wrote"]
        output.ShallowCopy(reader.GetOutput())
    return True, messages


@smproxy.reader(name="MarlinPDFReader", label=DESCRIPTION, extensions="pdf",
                file_description=DESCRIPTION)
class MarlinPDFReader(VTKPythonAlgorithmBase):
    """Reads the 3D models of a PDF document through `marlin export`."""

    def __init__(self):
        VTKPythonAlgorithmBase.__init__(self, nInputPorts=0, nOutputPorts=1,
                                        outputType="vtkPolyData")
        self._filename = None

    @smproperty.stringvector(name="FileName")
    @smdomain.filelist()
    @smhint.filechooser(extensions="pdf", file_description=DESCRIPTION)
    def SetFileName(self, name):
        if self._filename != name:
            self._filename = name
            self.Modified()

    def RequestData(self, request, inInfo, outInfo):
        output = vtkPolyData.GetData(outInfo, 0)
        window = vtkOutputWindow.GetInstance()
        if not self._filename:
            window.DisplayErrorText("Marlin: no file name given\n")
            return 0
        program = marlin_program()
        if program is None:
            window.DisplayErrorText("Marlin: the program marlin is not installed "
                                    "(or set MARLIN_PROGRAM)\n")
            return 0
        ok, messages = export_to_polydata(program, self._filename, output)
        for line in messages:
            text = "%s: %s\n" % (os.path.basename(self._filename), line)
            if ok:
                window.DisplayWarningText(text)
            else:
                window.DisplayErrorText(text)
        return 1 if ok else 0
